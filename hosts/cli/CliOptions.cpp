/*
 * Turns the program's arguments into a CliOptions and answers the questions that depend on several
 * options at once. ParseCommandLine walks the arguments once, left to right, and checks
 * combinations only after the last one, so options may come in any order. It throws UsageError at
 * the first problem it meets and opens nothing: whether a dataset, layer or field exists is found
 * out later by the host. The format and the thread count stay empty unless given, and the host
 * then gets them from FormatFromExtension and ExportThreads.
 */
#include "hosts/cli/CliOptions.h"

#include "platform/posix/AvailableCores.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace tarnwick::cli {

// The text repeats values that the code holds elsewhere, such as the limit of 8 threads
// (kDefaultThreadLimit), the extensions in FormatFromExtension and the exit statuses, so a change
// to one of those has to be made here too.
const char* const kUsage =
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
    "  --format excel|xml|txt  the output, whatever the extension\n"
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
    "  --threads N             read, project and format on N threads (default: the cores\n"
    "                          available, at most 8); 1 runs on one thread\n"
    "  --list                  list the map's layers, kinds, feature counts and fields\n"
    "  -h, --help              this text\n"
    "  --version               the version\n"
    "\n"
    "Exit status: 0 the file was written (warnings on standard error); 1 the export failed or\n"
    "was refused; 2 wrong usage, a dataset that cannot be opened, no such layer or field, a\n"
    "filter or a reference that is refused.\n";

namespace {

// Works on its own copy, byte by byte. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char above 0x7F can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// More threads than this only add handles and memory.
constexpr int kMaxThreads = 256;

} // namespace

// A count from the command line is returned as it is, so --threads 64 gives 64: the default limit
// binds only the automatic choice. Without the option, 16 cores give 8 threads, 4 give 4, and a
// core count below 1 still gives one thread.
int ExportThreads(const CliOptions& options) {
    if (options.threads) {
        return *options.threads;
    }
    return std::clamp(posix::AvailableCores(), 1, kDefaultThreadLimit);
}

// Only the last extension counts, in any letter case: "MAP.XLSX" is a workbook, while
// "map.xml.bak" is text. A name without an extension is text as well, and so is a bare ".xml",
// which std::filesystem treats as a stem with no extension.
OutputFormat FormatFromExtension(const std::string& path) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    if (extension == ".xls" || extension == ".xlsx") {
        return OutputFormat::Excel;
    }
    if (extension == ".xml") {
        return OutputFormat::Xml;
    }
    return OutputFormat::Text;
}

// True for allLayers even if the map turns out to hold a single layer. The parser refuses a
// repeated name, so a size above 1 means different names.
bool ExportsSeveralLayers(const CliOptions& options) {
    return options.allLayers || options.layers.size() > 1;
}

// Relies on the caller to leave out the program name: each element is read as an option, an
// option's value or a dataset.
CliOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    CliOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as the current option's value and moves the loop's index past
        // it, so it must be called exactly once per option. The value is not inspected: "--layer
        // --list" asks for a layer named "--list". The returned reference points into arguments,
        // which outlives the loop.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + " needs a value");
            }
            return arguments[++i];
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--layer") {
            const std::string& layer = value();
            // Compared exactly, so names that differ only in letter case count as two layers.
            if (std::find(options.layers.begin(), options.layers.end(), layer) !=
                options.layers.end()) {
                throw UsageError("--layer '" + layer + "' is given twice");
            }
            options.layers.push_back(layer);
        } else if (argument == "--all-layers") {
            options.allLayers = true;
        } else if (argument == "-o" || argument == "--output") {
            // A single-valued option given again replaces the earlier value; --layer and --field
            // collect theirs.
            options.output = value();
        } else if (argument == "--format") {
            const std::string format = Lower(value());
            if (format == "excel" || format == "xls" || format == "xlsx") {
                options.format = OutputFormat::Excel;
            } else if (format == "xml") {
                options.format = OutputFormat::Xml;
            } else if (format == "txt" || format == "text") {
                options.format = OutputFormat::Text;
            } else {
                throw UsageError("--format takes excel, xml or txt, not '" + format + "'");
            }
        } else if (argument == "--kind") {
            const std::string kind = Lower(value());
            // These numbers must agree with those of KindOfShapeType, since the host passes either
            // one to the dialog's ClickLayerType.
            if (kind == "point") {
                options.kind = 0;
            } else if (kind == "polyline") {
                options.kind = 1;
            } else if (kind == "polygon") {
                options.kind = 2;
            } else {
                throw UsageError("--kind takes point, polyline or polygon, not '" + kind + "'");
            }
        } else if (argument == "--id") {
            options.id = value();
        } else if (argument == "--field") {
            options.fields.push_back(value());
        } else if (argument == "--all-fields") {
            options.allFields = true;
        } else if (argument == "--area") {
            options.area = true;
        } else if (argument == "--perimeter") {
            options.perimeter = true;
        } else if (argument == "--centroid") {
            options.centroid = true;
        } else if (argument == "--vertices") {
            options.vertices = true;
        } else if (argument == "--geodesic") {
            options.geodesic = true;
        } else if (argument == "--vertex-index") {
            options.vertexIndex = true;
        } else if (argument == "--centroid-lonlat") {
            options.centroidLonLat = true;
        } else if (argument == "--where") {
            options.where = value();
            // The host turns the filter into the layer's selection, and the export keeps to that
            // selection only when this flag is set.
            options.selected = true;
        } else if (argument == "--selected") {
            options.selected = true;
        } else if (argument == "--srs") {
            options.srs = value();
        } else if (argument == "--force") {
            options.force = true;
        } else if (argument == "--threads") {
            const std::string& text = value();
            int threads = 0;
            // from_chars skips no blanks and accepts no plus sign. An empty or too large number
            // shows in ec, and trailing characters show in ptr: "4x" parses as 4 but stops before
            // the end, so it is refused.
            const auto parsed = std::from_chars(text.data(), text.data() + text.size(), threads);
            if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
                threads < 1 || threads > kMaxThreads) {
                throw UsageError("--threads takes a whole number from 1 to " +
                                 std::to_string(kMaxThreads) + ", not '" + text + "'");
            }
            options.threads = threads;
        } else if (argument == "-q" || argument == "--quiet") {
            options.quiet = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else {
            // A lone "-" also lands here, because the option test asks for more than one
            // character.
            options.datasets.push_back(argument);
        }
    }
    // Help and version need no dataset or output, so they return before the checks below. A bad
    // option anywhere on the line has already thrown by now.
    if (options.help || options.version) {
        return options;
    }
    if (options.datasets.empty()) {
        throw UsageError("no dataset given");
    }
    // A listing ends before the output is used, so it needs none.
    if (!options.list && options.output.empty()) {
        throw UsageError("no output given: use -o PATH, or --list");
    }
    if (options.allLayers && !options.layers.empty()) {
        throw UsageError("--all-layers and --layer: give one or the other");
    }
    // Also refuses --kind with --all-layers, however many layers the map holds.
    if (options.kind && ExportsSeveralLayers(options)) {
        throw UsageError("--kind goes with one layer: several are each exported as their own kind");
    }
    // The host hands this flag on without looking at centroid, so the dependence is enforced here;
    // the same holds for vertexIndex and vertices below.
    if (options.centroidLonLat && !options.centroid) {
        throw UsageError("--centroid-lonlat goes with --centroid");
    }
    if (options.vertexIndex && !options.vertices) {
        throw UsageError("--vertex-index goes with --vertices");
    }
    return options;
}

} // namespace tarnwick::cli
