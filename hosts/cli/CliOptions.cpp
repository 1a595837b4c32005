/*
 * Turns the command line's arguments into a CliOptions and holds the text and defaults that go
 * with it. Arguments are scanned against one table of option names joined with GDAL's, applied in
 * the order given, and checked against each other once all are read. A command line that fails any
 * step ends in a UsageError, whichever helper found the trouble. The format names in the help text
 * and in the refusal of a wrong --format come from the export's own list of formats, so a format
 * added there shows up in both.
 */
#include "hosts/cli/CliOptions.h"

#include "export/ExportFormats.h"
#include "hosts/options/GdalArguments.h"
#include "hosts/options/OptionScanner.h"
#include "platform/AsciiCase.h"
#include "platform/posix/AvailableCores.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace tarnwick::cli {

namespace {

// Usage() fills in %FORMATS% and %GDAL%, so both markers must stay in the text, spelled exactly
// so. %GDAL% has no line end of its own here: the text put in its place has to bring one, or
// --list would join its last line.
const char* const kUsageTemplate =
    "Usage: tarnwick2xl DATASET... --list\n"
    "  or:  tarnwick2xl DATASET... --layer NAME -o OUTPUT [options]\n"
    "\n"
    "Exports the identifier, measures, vertices and fields of a layer's features, projected\n"
    "into the map's spatial reference, to a workbook, an XML file or a tab-delimited text file.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH       the file to write; its extension chooses the output unless\n"
    "                          --format is given: .xls, .xlsx -> workbook; .xml -> XML;\n"
    "                          anything else -> tab-delimited text\n"
    "  --format %FORMATS%\n"
    "                          the output, whatever the extension (excel: a workbook,\n"
    "                          .xlsx when OUTPUT ends so, else .xls)\n"
    "  --layer NAME            the layer to export; may be left out when the map holds one\n"
    "                          exportable layer. Repeated, several layers in the order given:\n"
    "                          a workbook gets a worksheet a layer, named after it; text and\n"
    "                          XML a file a layer beside OUTPUT (-o out.txt: out-NAME.txt)\n"
    "  --all-layers            every layer of points, lines or polygons, in the map's order, as\n"
    "                          --layer repeated does\n"
    "  --kind point|polyline|polygon\n"
    "                          the layer kind; default: the chosen layer's own kind (with\n"
    "                          several layers, always each layer's own)\n"
    "  --id FIELD              the identifier field; default: the first field listed\n"
    "  --field NAME            an attribute field to write (repeatable; the output keeps the\n"
    "                          layer's field order)\n"
    "  --all-fields            every listed field\n"
    "  --area --perimeter --centroid --vertices\n"
    "                          the measures to write, and the vertices\n"
    "  --geodesic              Area in square metres and Perimeter (Length of lines) in metres\n"
    "                          on the ellipsoid of the map reference's datum, along geodesics,\n"
    "                          whatever the map's projection\n"
    "  --centroid-lonlat       with --centroid: Centroid_Lon and Centroid_Lat, the centroid in\n"
    "                          degrees on the map reference's datum\n"
    "  --vertex-index          with --vertices: Part, Ring and Vertex of each vertex (from 0;\n"
    "                          ring 0 the exterior, then the part's holes)\n"
    "  --where SQL             select the features that match (an attribute filter) and export\n"
    "                          only those\n"
    "  --selected              export the layer's selection (implied by --where)\n"
    "  --srs CRS               the map's spatial reference, horizontal: a code (EPSG:3857),\n"
    "                          WKT, a PROJ string, PROJJSON, a file holding one, or an exact\n"
    "                          name; default: that of the first layer that has one\n"
    "  --force                 overwrite an existing OUTPUT\n"
    "  -q, --quiet             no progress display\n"
    "  --numeric-progress      for a program that runs this one: progress as lines\n"
    "                          'progress DONE TOTAL' on standard error (features; TOTAL -1\n"
    "                          when unknown), whatever -q says, and after a good run the\n"
    "                          line 'done FEATURES ROWS' (ROWS: the rows or lines below the\n"
    "                          header; in XML, the lines inside the root element)\n"
    "  --threads N             read, project and format on N threads (default: the cores\n"
    "                          available, for a workbook at most 8); 1 runs on one thread\n"
    "%GDAL%"
    "  --list                  list the map's layers, kinds, feature counts and fields\n"
    "  --list-srs              list the references --srs takes by code, a code and a name a\n"
    "                          line (geographic, projected or compound, not superseded)\n"
    "  -h, --help              this text\n"
    "  --version               the version\n"
    "\n"
    "An option's value may also follow it after '=' (--output=PATH); after --, every argument\n"
    "is a dataset.\n"
    "\n"
    "Exit status: 0 the file was written (warnings on standard error); 1 the export failed or\n"
    "was refused; 2 wrong usage, a dataset that cannot be opened, no such layer or field, a\n"
    "filter or a reference that is refused.\n";

// The values --format takes, with the separator between them: "xls|xlsx|xml|txt|excel".
std::string FormatValues(const std::string& separator) {
    // The separator goes before every value but the first, told by the result still being empty:
    // with "|", xls and xlsx give "xls|xlsx".
    std::string values;
    for (const std::string& value : ExportFormatValues()) {
        values += (values.empty() ? "" : separator) + value;
    }
    return values;
}

// The counts 6 and 9 are the lengths of the markers and must change with them. A marker missing
// from the template makes find return npos, and replace then throws std::out_of_range while kUsage
// is being initialized, before main can catch it.
std::string Usage() {
    std::string usage = kUsageTemplate;
    usage.replace(usage.find("%GDAL%"), 6, hostopts::kGdalArgumentsUsage);
    usage.replace(usage.find("%FORMATS%"), 9, FormatValues("|"));
    return usage;
}

} // namespace

// Filled during static initialization, so ExportFormatValues has to work that early, and an
// initializer in another source file can't count on this text being there yet. The header's extern
// declaration is what lets a const at namespace scope be seen from other files.
const std::string kUsage = Usage();

namespace {

// More threads than this only add handles and memory.
constexpr int kMaxThreads = 256;

} // namespace

// A number given with --threads is returned as it is, even above a workbook's limit;
// ParseCommandLine has already held it to 1 to kMaxThreads. Only the default is clamped: 12 cores
// give 8 threads for a workbook and 12 for the other outputs, and a count below 1 gives 1.
int ExportThreads(const CliOptions& options, bool workbook) {
    if (options.threads) {
        return *options.threads;
    }
    return std::clamp(posix::AvailableCores(), 1, workbook ? kWorkbookThreadLimit : kMaxThreads);
}

std::string FormatFromExtension(const std::string& path) {
    return ExportFormatForPath(path).name;
}

// A single --layer is not several, and neither is no --layer at all, where the choice of the layer
// is left for later. --all-layers counts whatever the map holds, as the map is not open yet.
bool ExportsSeveralLayers(const CliOptions& options) {
    return options.allLayers || options.layers.size() > 1;
}

namespace {

// Each entry is the long name, the short letter (0 for none) and whether a value follows. A name
// added here also needs its branch in ParseCommandLine: without one the option is accepted and has
// no effect.
constexpr hostopts::OptionSpec kOptions[] = {
    {"help", 'h'},
    {"version"},
    {"list"},
    {"list-srs"},
    {"layer", 0, true},
    {"all-layers"},
    {"output", 'o', true},
    {"format", 0, true},
    {"kind", 0, true},
    {"id", 0, true},
    {"field", 0, true},
    {"all-fields"},
    {"area"},
    {"perimeter"},
    {"centroid"},
    {"vertices"},
    {"geodesic"},
    {"vertex-index"},
    {"centroid-lonlat"},
    {"where", 0, true},
    {"selected"},
    {"srs", 0, true},
    {"force"},
    {"threads", 0, true},
    {"numeric-progress"},
    {"quiet", 'q'},
};

// "xls, xlsx, xml or txt (or excel)": the formats' extensions, then the names none spells.
std::string FormatChoices() {
    // Two passes, as a name can be left out only once the extensions of all the formats are known.
    // substr(1) drops the leading dot, so an extension in the table must not be empty.
    std::vector<std::string> extensions;
    std::string names;
    for (const ExportFormat& format : ExportFormats()) {
        for (const std::string& extension : format.extensions) {
            extensions.push_back(extension.substr(1));
        }
    }
    for (const ExportFormat& format : ExportFormats()) {
        if (std::find(extensions.begin(), extensions.end(), format.name) == extensions.end()) {
            // The bracket opened before the first name is closed in the return below, and only
            // when there is a name: one gives " (or excel)".
            names += (names.empty() ? " (or " : " or ") + std::string(format.name);
        }
    }
    std::string choices;
    for (size_t i = 0; i < extensions.size(); ++i) {
        // The first extension is tested for before the last, so a lone one gets no " or " in front
        // of it. With four, the separators are none, ", ", ", " and " or ".
        choices += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + extensions[i];
    }
    return choices + (names.empty() ? "" : names + ")");
}

// "--kind takes point, polyline or polygon, not 'poligon'; did you mean 'polygon'?"
UsageError RefusedValue(const std::string& given, const std::string& takes,
                        const std::string& value, std::span<const std::string_view> values) {
    // The takes text is the wording shown, while values is the list searched for a near match; an
    // empty result leaves the question out. The error is returned, not thrown, so that the throw
    // stands in the caller's branch.
    std::string message = given + " takes " + takes + ", not '" + value + "'";
    const std::string nearest = hostopts::NearestName(value, values);
    if (!nearest.empty()) {
        message += "; did you mean '" + nearest + "'?";
    }
    return UsageError(message);
}

} // namespace

// Repeating an option that holds one value keeps the last: -o a -o b writes to b. --field collects
// its values, repeats included, and --layer refuses a repeat.
CliOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    CliOptions options;
    std::vector<hostopts::OptionSpec> specs(std::begin(kOptions), std::end(kOptions));
    // The two calls supply the ends of one range, so GdalOptionSpecs must return the same
    // container each time.
    specs.insert(specs.end(), hostopts::GdalOptionSpecs().begin(),
                 hostopts::GdalOptionSpecs().end());
    std::vector<hostopts::ScannedArgument> scanned;
    hostopts::GdalArguments gdalArguments;
    try {
        scanned = hostopts::ScanArguments(specs, arguments);
        for (const auto& argument : scanned) {
            // Every argument is offered here, operands and the host's own options too. The loop
            // further down has no branch for GDAL's options and passes over them.
            hostopts::TakeGdalArgument(argument, gdalArguments);
        }
    } catch (const hostopts::OptionError& error) {
        // Callers then have one exception type to catch for a wrong command line, wherever it was
        // noticed.
        throw UsageError(error.what());
    }
    for (const auto& argument : scanned) {
        const std::string_view name = argument.name;
        const std::string& value = argument.value;
        if (argument.IsOperand()) {
            options.datasets.push_back(value);
        } else if (name == "help") {
            options.help = true;
        } else if (name == "version") {
            options.version = true;
        } else if (name == "list") {
            options.list = true;
        } else if (name == "list-srs") {
            options.listReferences = true;
        } else if (name == "layer") {
            // Names are compared exactly, so two that differ in case count as two layers.
            if (std::find(options.layers.begin(), options.layers.end(), value) !=
                options.layers.end()) {
                throw UsageError("--layer '" + value + "' is given twice");
            }
            options.layers.push_back(value);
        } else if (name == "all-layers") {
            options.allLayers = true;
        } else if (name == "output") {
            options.output = value;
        } else if (name == "format") {
            const ExportFormat* format = FindExportFormat(value);
            if (format == nullptr) {
                const std::vector<std::string> values = ExportFormatValues();
                // These are views into values, which therefore has to be a named variable that
                // outlives the call; the error keeps its own copy of the text.
                const std::vector<std::string_view> choices(values.begin(), values.end());
                throw RefusedValue(argument.given, FormatChoices(), value, choices);
            }
            // The table's name is stored, not the user's spelling, so later code compares against
            // one form.
            options.format = format->name;
            // A workbook's file format named outright holds whatever the output's name.
            const std::string named = AsciiLower(value);
            // Set on each --format, so a later one replaces an earlier: xls and then excel ends at
            // ByExtension, as does a format that is no workbook.
            options.workbookFormat = named == "xls"    ? WorkbookFormat::Xls
                                     : named == "xlsx" ? WorkbookFormat::Xlsx
                                                       : WorkbookFormat::ByExtension;
        } else if (name == "kind") {
            static constexpr std::string_view kKinds[] = {"point", "polyline", "polygon"};
            const std::string kind = AsciiLower(value);
            const auto known = std::find(std::begin(kKinds), std::end(kKinds), kind);
            if (known == std::end(kKinds)) {
                throw RefusedValue(argument.given, "point, polyline or polygon", value, kKinds);
            }
            // The position in kKinds is the number CliOptions::kind stands for, so the order of
            // that array is fixed: "Polygon" is lowered, found third and stored as 2.
            options.kind = static_cast<int>(known - std::begin(kKinds));
        } else if (name == "id") {
            options.id = value;
        } else if (name == "field") {
            options.fields.push_back(value);
        } else if (name == "all-fields") {
            options.allFields = true;
        } else if (name == "area") {
            options.area = true;
        } else if (name == "perimeter") {
            options.perimeter = true;
        } else if (name == "centroid") {
            options.centroid = true;
        } else if (name == "vertices") {
            options.vertices = true;
        } else if (name == "geodesic") {
            options.geodesic = true;
        } else if (name == "vertex-index") {
            options.vertexIndex = true;
        } else if (name == "centroid-lonlat") {
            options.centroidLonLat = true;
        } else if (name == "where") {
            options.where = value;
            // The filter works through the selection, so --selected need not be given as well.
            options.selected = true;
        } else if (name == "selected") {
            options.selected = true;
        } else if (name == "srs") {
            options.srs = value;
        } else if (name == "force") {
            options.force = true;
        } else if (name == "threads") {
            int threads = 0;
            // from_chars takes neither leading blanks nor a plus sign, and reports an empty or
            // overflowing value in ec. The pointer check refuses "8x", which would otherwise read
            // as 8; 0 and 257 fall to the range check.
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), threads);
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() ||
                threads < 1 || threads > kMaxThreads) {
                throw UsageError("--threads takes a whole number from 1 to " +
                                 std::to_string(kMaxThreads) + ", not '" + value + "'");
            }
            options.threads = threads;
        } else if (name == "quiet") {
            options.quiet = true;
        } else if (name == "numeric-progress") {
            options.numericProgress = true;
        }
    }
    // These need no dataset or output, so they return before the checks, with source and config
    // left at their defaults. A malformed option beside --help is still refused, as the loop has
    // already thrown.
    if (options.help || options.version || options.listReferences) {
        return options;
    }
    // The checks from here on wait for the whole command line, so the order of options doesn't
    // matter: --vertex-index may come before --vertices.
    if (options.datasets.empty()) {
        throw UsageError("no dataset given");
    }
    // --list still needs a dataset, but no output. An output given as an empty string counts as
    // none.
    if (!options.list && options.output.empty()) {
        throw UsageError("no output given: use -o PATH, or --list");
    }
    if (options.allLayers && !options.layers.empty()) {
        throw UsageError("--all-layers and --layer: give one or the other");
    }
    if (options.kind && ExportsSeveralLayers(options)) {
        throw UsageError("--kind goes with one layer: several are each exported as their own kind");
    }
    if (options.centroidLonLat && !options.centroid) {
        throw UsageError("--centroid-lonlat goes with --centroid");
    }
    if (options.vertexIndex && !options.vertices) {
        throw UsageError("--vertex-index goes with --vertices");
    }
    try {
        // Takes the number of datasets, so it runs once the operands are collected and known not
        // to be empty.
        options.source = hostopts::CheckedSourceOptions(gdalArguments, options.datasets.size());
    } catch (const hostopts::OptionError& error) {
        throw UsageError(error.what());
    }
    // Moved only after CheckedSourceOptions has read gdalArguments, which is not used again.
    options.config = std::move(gdalArguments.config);
    return options;
}

} // namespace tarnwick::cli
