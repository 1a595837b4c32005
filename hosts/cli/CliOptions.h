#pragma once
// The command line of the command-line host: what to open, what to export and how.

#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalSourceOptions.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::cli {

// The file format of a workbook: as its name's extension says (.xlsx, else .xls), or the one
// --format named whatever the name.
enum class WorkbookFormat { ByExtension, Xls, Xlsx };

struct CliOptions {
    std::vector<std::string> datasets;
    bool list = false;
    // The references PROJ's database holds that --srs takes by code.
    bool listReferences = false;
    bool help = false;
    bool version = false;
    // The layers to export, in this order; with several, or allLayers, one worksheet or one
    // file a layer.
    std::vector<std::string> layers;
    bool allLayers = false;
    std::string output;
    // A name of the export's formats (export/ExportFormats.h); empty: the output's extension
    // chooses.
    std::string format;
    WorkbookFormat workbookFormat = WorkbookFormat::ByExtension;
    std::optional<int> kind; // 0 point, 1 polyline, 2 polygon
    std::string id;
    std::vector<std::string> fields;
    bool allFields = false;
    bool area = false;
    bool perimeter = false;
    bool centroid = false;
    bool vertices = false;
    bool geodesic = false;
    bool vertexIndex = false;
    bool centroidLonLat = false;
    std::string where;
    bool selected = false;
    std::string srs;
    bool force = false;
    bool quiet = false;
    // Progress and the figures as lines on standard error, for a program that runs this one.
    bool numericProgress = false;
    // None: the cores available; for a workbook at most kWorkbookThreadLimit.
    std::optional<int> threads;
    // GDAL's open options, statement, spatial filter and geometry column, as OpenDatasets takes
    // them; its configuration options, set before anything is opened.
    gdal::GdalSourceOptions source;
    std::vector<gdal::ConfigOption> config;
};

// A command line that does not make sense; the host prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A workbook's worker holds the records of its rows as well as their text: past this many
// threads by default a workbook would pass the 150 MiB it keeps to.
inline constexpr int kWorkbookThreadLimit = 8;

// The threads an export runs on: the option, else the cores available (for a workbook up to
// its limit).
int ExportThreads(const CliOptions& options, bool workbook);

// Several layers, each to a worksheet or a file of its own, rather than the one layer of the
// dialog (even when the map holds one layer only, so that names do not change with the map).
bool ExportsSeveralLayers(const CliOptions& options);

CliOptions ParseCommandLine(const std::vector<std::string>& arguments);

// The name of the format the file's extension asks for: .xls and .xlsx a workbook, .xml XML, else
// text.
std::string FormatFromExtension(const std::string& path);

extern const std::string kUsage;

} // namespace tarnwick::cli
