/*
 * Turns the argument list into DesktopOptions by scanning it once and walking the result twice:
 * first TakeGdalArgument collects the GDAL options, then the host's own are matched by name. Rules
 * on which options go together are checked last, and not at all when help or the version is asked
 * for. An OptionError from the shared option code is turned into a UsageError, so callers have one
 * type to catch for a bad command line.
 */
#include "hosts/desktop/DesktopOptions.h"

#include "hosts/options/GdalArguments.h"
#include "hosts/options/OptionScanner.h"

#include <algorithm>

namespace tarnwick::desktop {

namespace {

const char* const kUsageTemplate =
    "Usage: tarnwick2xl-desktop [DATASET]... [options]\n"
    "  or:  tarnwick2xl-desktop DATASET... --choose-layer NAME --export-to FILE\n"
    "\n"
    "Shows the datasets as a map, with the export command on the toolbar; without a dataset,\n"
    "an empty map, whose datasets File > Open chooses.\n"
    "\n"
    "  --srs CRS            the map's spatial reference (EPSG:4326, a PROJ string, WKT);\n"
    "                       by default that of the first layer that has one\n"
    "  --geodesic           Area in square metres and Perimeter in metres on the ellipsoid of\n"
    "                       the map reference's datum, whatever the map's projection\n"
    "  --open-dialog        click the command once the window is up\n"
    "  --choose-layer NAME  then choose that layer in the dialog\n"
    "  --export-to FILE     then export it to FILE, replacing a file of that name, and end;\n"
    "                       status 0 when the file was written, messages on standard error\n"
    "%GDAL%"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "An option's value may also follow it after '=' (--srs=EPSG:3857); after --, every\n"
    "argument is a dataset.\n";

// The 6 is the length of "%GDAL%". The marker must stay in the template: without it find returns
// npos and replace throws while the program's static objects are still being set up.
std::string Usage() {
    std::string usage = kUsageTemplate;
    usage.replace(usage.find("%GDAL%"), 6, hostopts::kGdalArgumentsUsage);
    return usage;
}

} // namespace

// Built at program start from text in another source file. That works in any initialisation order
// because kGdalArgumentsUsage is a constant pointer to a literal, set before any code runs.
const std::string kDesktopUsage = Usage();

namespace {

// Each name here needs a branch in ParseDesktopArguments; an option listed without one is accepted
// and then ignored.
constexpr hostopts::OptionSpec kOptions[] = {
    {"help", 'h'},          {"version"},     {"srs", 0, true},
    {"geodesic"},           {"open-dialog"}, {"choose-layer", 0, true},
    {"export-to", 0, true},
};

} // namespace

DesktopOptions ParseDesktopArguments(const std::vector<std::string>& arguments) {
    DesktopOptions options;
    std::vector<hostopts::OptionSpec> specs(std::begin(kOptions), std::end(kOptions));
    specs.insert(specs.end(), hostopts::GdalOptionSpecs().begin(),
                 hostopts::GdalOptionSpecs().end());
    std::vector<hostopts::ScannedArgument> scanned;
    hostopts::GdalArguments gdalArguments;
    try {
        scanned = hostopts::ScanArguments(specs, arguments);
        // The returned bool is not needed: names that TakeGdalArgument does not know are left to
        // the loop below, which in turn passes over GDAL's names without a match.
        for (const auto& argument : scanned) {
            hostopts::TakeGdalArgument(argument, gdalArguments);
        }
    } catch (const hostopts::OptionError& error) {
        throw UsageError(error.what());
    }
    for (const auto& argument : scanned) {
        const std::string_view name = argument.name;
        if (argument.IsOperand()) {
            options.datasets.push_back(argument.value);
        } else if (name == "help") {
            options.help = true;
        } else if (name == "version") {
            options.version = true;
        } else if (name == "geodesic") {
            options.geodesic = true;
        } else if (name == "open-dialog") {
            options.openDialog = true;
        } else if (name == "srs") {
            options.srs = argument.value;
        } else if (name == "choose-layer") {
            options.chooseLayer = argument.value;
            options.openDialog = true;
        } else if (name == "export-to") {
            options.exportTo = argument.value;
        }
    }
    // Returns before the combination checks, so --help beside an --export-to that lacks its
    // dataset still shows the help. The source and config fields keep their defaults.
    if (options.help || options.version) {
        return options;
    }
    if (options.datasets.empty() && (options.openDialog || !options.exportTo.empty())) {
        // Names the option the user typed. --choose-layer also sets openDialog, so "--choose-layer
        // Roads" alone would be blamed on --open-dialog if chooseLayer were not tested first.
        throw UsageError(std::string(!options.exportTo.empty()      ? "--export-to"
                                     : !options.chooseLayer.empty() ? "--choose-layer"
                                                                    : "--open-dialog") +
                         " needs a dataset");
    }
    if (!options.exportTo.empty() && options.chooseLayer.empty()) {
        throw UsageError("--export-to needs --choose-layer");
    }
    // The count matters only with --sql: no dataset is passed as 1 and accepted, one is 1, and two
    // are 2, which CheckedSourceOptions refuses.
    try {
        // A statement with no dataset yet runs on the one File > Open chooses.
        options.source = hostopts::CheckedSourceOptions(
            gdalArguments, std::max<size_t>(1, options.datasets.size()));
    } catch (const hostopts::OptionError& error) {
        throw UsageError(error.what());
    }
    options.config = std::move(gdalArguments.config);
    return options;
}

} // namespace tarnwick::desktop
