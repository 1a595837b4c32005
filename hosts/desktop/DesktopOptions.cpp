/*
 * Reads the arguments once from left to right into DesktopOptions and checks afterwards that they
 * fit together. Options with a value go through TakeValue, which may move the loop's index past a
 * second argument. A command line that fails a check raises UsageError.
 */
#include "hosts/desktop/DesktopOptions.h"

namespace tarnwick::desktop {

const char* const kDesktopUsage =
    "Usage: tarnwick2xl-desktop DATASET... [--srs CRS] [--geodesic] [--open-dialog]\n"
    "                           [--choose-layer NAME [--export-to FILE]]\n"
    "\n"
    "Shows the datasets as a map, with the export command on the toolbar.\n"
    "\n"
    "  --srs CRS            the map's spatial reference (EPSG:4326, a PROJ string, WKT);\n"
    "                       by default that of the first layer that has one\n"
    "  --geodesic           Area in square metres and Perimeter in metres on the ellipsoid of\n"
    "                       the map reference's datum, whatever the map's projection\n"
    "  --open-dialog        click the command once the window is up\n"
    "  --choose-layer NAME  then choose that layer in the dialog\n"
    "  --export-to FILE     then export it to FILE, replacing a file of that name, and end;\n"
    "                       status 0 when the file was written, messages on standard error\n"
    "  -h, --help           show this text\n";

namespace {

// The value of "--name VALUE" or "--name=VALUE"; false when the argument is another one.
bool TakeValue(const std::vector<std::string>& arguments, size_t& i, const std::string& name,
               std::string& value) {
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size()) {
            throw UsageError(name + " needs a value");
        }
        // Takes the next argument whatever it looks like, and moves the caller's index so that the
        // loop does not read it again as a dataset or an option.
        value = arguments[++i];
        return true;
    }
    if (argument.starts_with(name + "=")) {
        // For "--srs=EPSG:4326" the name has 5 characters, so the value starts at index 6.
        // "--srs=" gives an empty value, the same as leaving the option out.
        value = argument.substr(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

DesktopOptions ParseDesktopArguments(const std::vector<std::string>& arguments) {
    DesktopOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as a dataset, and so does everything after "--": "-- -old.shp" names
        // the file "-old.shp".
        if (optionsEnded || !argument.starts_with("-") || argument == "-") {
            options.datasets.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--geodesic") {
            options.geodesic = true;
        } else if (argument == "--open-dialog") {
            options.openDialog = true;
        } else if (TakeValue(arguments, i, "--srs", options.srs)) {
        } else if (TakeValue(arguments, i, "--choose-layer", options.chooseLayer)) {
            options.openDialog = true;
        } else if (TakeValue(arguments, i, "--export-to", options.exportTo)) {
        } else {
            // The empty branches above have nothing left to do, as TakeValue has stored the value;
            // only an argument that no branch knows gets here.
            throw UsageError("unknown option " + argument);
        }
    }
    if (!options.help && options.datasets.empty()) {
        throw UsageError("no dataset given");
    }
    // Checked after the loop because --export-to may come before the --choose-layer it needs.
    if (!options.exportTo.empty() && options.chooseLayer.empty()) {
        throw UsageError("--export-to needs --choose-layer");
    }
    return options;
}

} // namespace tarnwick::desktop
