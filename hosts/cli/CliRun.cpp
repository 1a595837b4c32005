#include "hosts/cli/CliRun.h"

#include "command/Identity.h"
#include "export/Export.h"
#include "export/ExportFormats.h"
#include "hosts/cli/LayerOutputs.h"
#include "hosts/cli/MapLayers.h"
#include "hosts/cli/RunSummary.h"
#include "hosts/cli/RunWarnings.h"
#include "platform/Error.h"
#include "platform/ILayer.h"
#include "platform/QuotedName.h"
#include "platform/RunContext.h"
#include "platform/SecretMask.h"
#include "platform/console/ConsolePlatform.h"
#include "platform/console/TerminalStream.h"
#include "platform/gdal/CoordinateColumns.h"
#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalMapDocument.h"
#include "platform/gdal/ProtectedDatasets.h"
#include "platform/geometry/EllipsoidalMeasureService.h"
#include "platform/geometry/ReferenceCatalog.h"
#include "platform/geometry/ReferenceUnits.h"
#include "platform/geometry/SameReference.h"
#include "platform/posix/OutputFile.h"
#include "platform/posix/ProtectedInputs.h"
#include "platform/sheet/SheetApplication.h"

#include <algorithm>

namespace tarnwick::cli {

namespace {

class HostError : public std::runtime_error {
public:
    HostError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

std::string Choices(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + QuotedName(name);
    }
    return text.empty() ? "none" : text;
}

// The datasets as messages name them: a connection's password is no one's business.
std::string ShownDatasets(const std::vector<std::string>& datasets) {
    std::vector<std::string> shown;
    for (const std::string& dataset : datasets) {
        shown.push_back(MaskSecrets(dataset));
    }
    return Choices(shown);
}

// Writing over a file being read would destroy the data: refuse before anything is touched. The
// files are the real ones behind the datasets as given and behind every file GDAL reads them
// from (through archives and driver prefixes), with their sidecars, journals and -wal files; the
// output service keeps refusing them for the rest of the run.
void RefuseOutputOverInput(const CliOptions& options, const std::string& output) {
    const std::string input = posix::ProtectedInputAt(output);
    if (!input.empty()) {
        throw HostError(kExitUsage, "refusing to write over the input dataset " +
                                        ShownDatasets(options.datasets) + ": " +
                                        QuotedName(MaskSecrets(input)) +
                                        " is read from; choose another output");
    }
}

// A reference that cannot give the ellipsoidal measures asked for would leave their columns
// empty in every row: refused before anything is touched, as the export would make them.
void RefuseUnfitReference(const CliOptions& options, IMap& map) {
    if (!options.geodesic && !(options.centroidLonLat && options.centroid)) {
        return;
    }
    try {
        geometry::MakeEllipsoidalMeasures(map.SpatialReference());
    } catch (const Error& error) {
        throw HostError(kExitUsage,
                        std::string(options.geodesic ? "--geodesic" : "--centroid-lonlat") +
                            " is refused: " + error.Description());
    }
}

// For a table without shapes whose columns look like coordinates, what would make them points.
std::string CoordinateColumnsHint(const MapLayer& entry) {
    const std::string options =
        entry.featureLayer ? gdal::CoordinateColumnsOptions(*entry.featureLayer) : "";
    return options.empty()
               ? ""
               : "; the columns of '" + entry.name + "' look like coordinates: " + options +
                     " would read them as points";
}

std::string CoordinateColumnsHint(const std::vector<MapLayer>& layers) {
    std::string hints;
    for (const MapLayer& entry : layers) {
        hints += CoordinateColumnsHint(entry);
    }
    return hints;
}

// The layers to export, in the order given, or the map's for --all-layers.
std::vector<MapLayer> ChooseLayers(const std::vector<MapLayer>& layers, const CliOptions& options) {
    std::vector<std::string> exportable;
    std::vector<MapLayer> candidates;
    for (const auto& entry : layers) {
        if (entry.kind >= 0) {
            exportable.push_back(entry.name);
            candidates.push_back(entry);
        }
    }
    if (candidates.empty()) {
        throw HostError(kExitUsage,
                        "the map holds no layer of points, lines or polygons: " +
                            ShownDatasets(options.datasets) +
                            (options.datasets.size() == 1 ? " has none" : " have none") +
                            CoordinateColumnsHint(layers));
    }
    if (options.allLayers) {
        return candidates;
    }
    if (options.layers.empty()) {
        if (candidates.size() != 1) {
            throw HostError(kExitUsage, "the map holds " + std::to_string(candidates.size()) +
                                            " exportable layers: choose one with --layer (" +
                                            Choices(exportable) + ")");
        }
        return candidates;
    }
    std::vector<MapLayer> chosen;
    for (const std::string& name : options.layers) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const auto& c) { return c.name == name; });
        if (found != candidates.end()) {
            chosen.push_back(*found);
            continue;
        }
        for (const auto& entry : layers) {
            if (entry.name == name) {
                throw HostError(kExitUsage, "the layer " + QuotedName(name) +
                                                " cannot be exported: it holds no points, lines "
                                                "or polygons" +
                                                CoordinateColumnsHint(entry));
            }
        }
        throw HostError(kExitUsage, "no layer named " + QuotedName(name) +
                                        "; the exportable layers are " + Choices(exportable));
    }
    return chosen;
}

// The filter is run once, so that a bad one is refused here, before the output is touched, and
// not by the export's error route.
void SelectWhere(const CliOptions& options, const MapLayer& layer) {
    if (options.where.empty()) {
        return;
    }
    auto selection = QueryInterface<IAttributeSelection>(layer.featureLayer);
    if (!selection) {
        throw HostError(kExitUsage, "--where is not available for this layer");
    }
    try {
        // Run once to refuse a bad filter now; counted only where that reads nothing more.
        selection->SelectWhere(options.where);
    } catch (const Error& error) {
        const std::string where =
            ExportsSeveralLayers(options) ? " on " + QuotedName(layer.name) : "";
        throw HostError(kExitUsage, "--where " + QuotedName(options.where) + " is refused" + where +
                                        ": " + error.Description());
    }
}

const ExportFormat& FormatOf(const CliOptions& options) {
    return *FindExportFormat(options.format.empty() ? FormatFromExtension(options.output)
                                                    : options.format);
}

// Where each layer goes when there are several: a worksheet's name, or a file beside -o. Every
// file is checked before the first is written.
std::vector<std::string> LayerTargets(const CliOptions& options,
                                      const std::vector<MapLayer>& chosen, IFileSystem& files) {
    std::vector<std::string> names;
    for (const auto& layer : chosen) {
        names.push_back(layer.name);
    }
    if (FormatOf(options).sheetPerLayer) {
        return LayerSheetNames(names);
    }
    if (posix::IsStreamName(options.output) || options.output.back() == '/') {
        throw HostError(kExitUsage, "several layers go to a file each beside -o, named after "
                                    "the layer; " +
                                        QuotedName(options.output) + " has no files beside it");
    }
    std::vector<std::string> targets = LayerFilePaths(options.output, names);
    for (const std::string& target : targets) {
        RefuseOutputOverInput(options, target);
        if (!options.force && !files.Dir(target).empty()) {
            throw HostError(kExitFailed,
                            QuotedName(target) + " exists; add --force to overwrite it");
        }
    }
    return targets;
}

// The options as an export request: the user's names of fields, the layer's own kind unless
// --kind says otherwise, the output as given and replaced only with --force.
ExportRequest RequestFor(const CliOptions& options, const std::shared_ptr<IMap>& map,
                         const std::vector<MapLayer>& chosen,
                         const std::vector<std::string>& targets) {
    const bool workbook = FormatOf(options).sheetPerLayer;
    ExportRequest request;
    request.map = map;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        LayerRequest layer;
        layer.layer = chosen[i].featureLayer;
        layer.kind = static_cast<LayerKind>(options.kind.value_or(chosen[i].kind));
        layer.features = options.selected ? FeatureChoice::Selected : FeatureChoice::All;
        layer.naming = FieldNaming::FieldNames;
        if (!options.id.empty()) {
            layer.identifier = options.id;
        }
        for (const std::string& field : options.fields) {
            layer.fields.push_back({field});
        }
        layer.allFields = options.allFields;
        if (!targets.empty()) {
            (workbook ? layer.sheetName : layer.target) = targets[i];
        }
        request.layers.push_back(std::move(layer));
    }
    request.measures = {.area = options.area,
                        .perimeter = options.perimeter,
                        .centroid = options.centroid,
                        .vertices = options.vertices};
    request.extra = {.ellipsoidal = options.geodesic,
                     .centroidLonLat = options.centroidLonLat,
                     .vertexIndex = options.vertexIndex};
    request.format = FormatOf(options).name;
    request.target.path = options.output;
    request.target.whenExists =
        options.force ? WhenTargetExists::Replace : WhenTargetExists::Refuse;
    request.threads = ExportThreads(options, FormatOf(options).sheetPerLayer);
    return request;
}

// The progress bar against the features of every layer; with several layers, a failure's report
// names its layer.
class CliProgress final : public IExportProgress {
public:
    CliProgress(const ConsolePlatform& platform, bool severalLayers)
        : screen_(platform.screen), recorder_(platform.recorder), severalLayers_(severalLayers) {}

    void Started(int64_t total) override {
        screen_->SetTotal(total < 0 ? ConsoleScreen::kUnknownTotal : total);
    }
    void LayerStarted(size_t /*index*/, const std::string& name) override {
        if (severalLayers_) {
            recorder_->SetLead("tarnwick2xl: export of layer " + QuotedName(name) + " failed");
        }
    }
    void FeaturesDone(int64_t done) override { screen_->Progress(done); }

private:
    std::shared_ptr<ConsoleScreen> screen_;
    std::shared_ptr<ConsoleRecorder> recorder_;
    bool severalLayers_;
};

std::optional<MapReference> MapReferenceOf(IMap& map) {
    auto reference = map.SpatialReference();
    return geometry::DescribeReference(reference ? reference->Definition() : "");
}

// With vertices, the rows or lines they took.
std::optional<int64_t> VertexRows(const CliOptions& options, const LayerFigures& layer) {
    if (!options.vertices || !FormatOf(options).tabular) {
        return std::nullopt;
    }
    return layer.rows;
}

std::string FieldRefusal(const char* option, const Refusal& refusal) {
    return std::string(option) + " " + QuotedName(refusal.subject) + " names no field of " +
           QuotedName(refusal.layer) + "; its fields are " + Choices(refusal.listedFields);
}

int Refused(const Refusal& refusal, std::ostream& err) {
    switch (refusal.reason) {
    case Refusal::Reason::TargetExists:
        err << "tarnwick2xl: " << QuotedName(refusal.subject)
            << " exists; add --force to overwrite it\n";
        return kExitFailed;
    case Refusal::Reason::UnknownIdentifier:
        throw HostError(kExitUsage, FieldRefusal("--id", refusal));
    case Refusal::Reason::UnknownField:
        throw HostError(kExitUsage, FieldRefusal("--field", refusal));
    case Refusal::Reason::SaveAsCancelled:
    case Refusal::Reason::OverwriteDeclined:
        break;
    }
    err << "tarnwick2xl: nothing was written\n";
    return kExitFailed;
}

std::string Quoted(const std::vector<std::string>& paths, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += (text.empty() ? "" : ", ") + QuotedName(paths[i]);
    }
    return text;
}

// After the report of a failed layer of several: a workbook is saved only with every layer in
// it; of the files a layer, those before the failure stay.
void SayWhatWasWritten(const CliOptions& options, const ExportResult& result,
                       const std::vector<std::string>& targets, std::ostream& err) {
    if (FormatOf(options).sheetPerLayer) {
        if (result.status == ExportStatus::Failed) {
            err << "tarnwick2xl: " << QuotedName(options.output)
                << " was not written: the workbook is saved only with every layer in it\n";
        }
        return;
    }
    const std::size_t failed = result.filesWritten.size();
    if (failed > 0) {
        err << "tarnwick2xl: written before the failure: " << Quoted(targets, 0, failed)
            << (failed + 1 < targets.size()
                    ? "; not written: " + Quoted(targets, failed, targets.size())
                    : "")
            << "\n";
    }
}

// The line that ends a good run on a terminal.
std::string SummaryText(const CliOptions& options, const ExportResult& result, IMap& map) {
    if (!ExportsSeveralLayers(options)) {
        const RunFigures figures{.features = result.layers.front().features,
                                 .vertexRows = VertexRows(options, result.layers.front()),
                                 .output = options.output,
                                 .geodesic = options.geodesic};
        return SummaryLine(figures, MapReferenceOf(map));
    }
    const bool workbook = FormatOf(options).sheetPerLayer;
    std::vector<LayerSummary> figures;
    for (const LayerFigures& layer : result.layers) {
        figures.push_back({layer.layer, RunFigures{.features = layer.features,
                                                   .vertexRows = VertexRows(options, layer),
                                                   .output = workbook ? "" : layer.file}});
    }
    return LayersSummaryLine(figures, workbook ? options.output : "", options.geodesic,
                             MapReferenceOf(map));
}

int Finished(const CliOptions& options, const ExportResult& result,
             const std::vector<std::string>& targets, IMap& map, std::ostream& err) {
    const bool severalLayers = ExportsSeveralLayers(options);
    if (!result.Done()) {
        int status = kExitFailed;
        if (result.status == ExportStatus::Refused) {
            status = Refused(*result.refusal, err);
        } else if (result.status == ExportStatus::Cancelled) {
            err << "tarnwick2xl: nothing was written\n";
        }
        if (severalLayers) {
            SayWhatWasWritten(options, result, targets, err);
        }
        return status;
    }

    err << OutsideAreaOfUseWarning(result.outsideAreaOfUse);
    const auto reference = MapReferenceOf(map);
    if (reference && reference->geographic && !options.geodesic) {
        err << DegreesWarning(options.area, options.perimeter);
    }
    // Without --srs the map took its first layer's reference: a layer stored in another one is
    // projected though nobody asked.
    if (auto mapReference = map.SpatialReference(); options.srs.empty() && mapReference) {
        for (const MapLayer& entry : WalkLayers(map)) {
            const bool exported =
                std::any_of(result.layers.begin(), result.layers.end(),
                            [&](const LayerFigures& layer) { return layer.layer == entry.name; });
            auto own = exported ? StoredReference(entry) : nullptr;
            if (own && !own->Definition().empty() &&
                !geometry::SameReference(*own, *mapReference)) {
                err << ProjectedWarning(entry.name, *own, *mapReference);
            }
        }
    }
    for (const LayerFigures& layer : result.layers) {
        if (options.selected && layer.features == 0) {
            // A filter that matches nothing is most often a typing error: the file would not
            // say so.
            err << NoMatchWarning(layer.layer, options.where);
        }
    }
    if (!options.quiet && IsTerminal(err)) {
        err << SummaryText(options, result, map) << std::endl;
    }
    if (options.numericProgress) {
        int64_t features = 0;
        int64_t rows = 0;
        for (const LayerFigures& layer : result.layers) {
            features += layer.features;
            rows += layer.rows;
        }
        err << NumericFiguresLine(features, rows) << std::endl;
    }
    return kExitDone;
}

// The failure being handled, as one line and its status: a refusal of the host's own, or a
// failure outside the export's error route (the datasets could not be opened, listed or read to
// choose their layers and count their features). Anything else goes on up.
int FailureOutsideTheExport(std::ostream& err) {
    try {
        throw;
    } catch (const HostError& error) {
        err << "tarnwick2xl: " << error.what() << "\n";
        return error.Status();
    } catch (const Error& error) {
        err << "tarnwick2xl: " << error.Description() << "\n";
        return kExitUsage;
    }
}

} // namespace

int ExportFromMap(const CliOptions& options, const std::shared_ptr<IMap>& map, std::ostream& err) {
    try {
        // Everything this run keeps, for the calls it makes on this thread; another run in the
        // same process keeps its own.
        RunContext context;
        ConsoleOptions consoleOptions;
        consoleOptions.out = &err;
        consoleOptions.quiet = options.quiet;
        consoleOptions.reportLead = "tarnwick2xl: export failed";
        ConsolePlatform platform = MakeConsolePlatform(consoleOptions);
        platform.messageBox->SetLead("tarnwick2xl");
        platform.screen->SetNumericLines(options.numericProgress);
        const int threads = ExportThreads(options, FormatOf(options).sheetPerLayer);
        platform.services.createExcelApplication = [threads, &options] {
            // A workbook's parts deflate on as many threads as the export runs on.
            sheet::SheetSettings settings{static_cast<unsigned>(threads)};
            if (options.workbookFormat != WorkbookFormat::ByExtension) {
                settings.format = options.workbookFormat == WorkbookFormat::Xlsx
                                      ? sheet::SaveFormat::OfficeOpenXml
                                      : sheet::SaveFormat::Biff8;
            }
            return sheet::CreateSheetApplication({}, settings);
        };
        platform.services.createEllipsoidalMeasures = geometry::MakeEllipsoidalMeasures;
        context.services = platform.services;

        const std::vector<MapLayer> layers = WalkLayers(*map);
        const bool severalLayers = ExportsSeveralLayers(options);
        const std::vector<MapLayer> chosen = ChooseLayers(layers, options);
        const std::vector<std::string> targets =
            severalLayers ? LayerTargets(options, chosen, *platform.fileSystem)
                          : std::vector<std::string>{};
        for (const MapLayer& layer : chosen) {
            SelectWhere(options, layer);
        }
        ExportRequest request = RequestFor(options, map, chosen, targets);
        request.progress = std::make_shared<CliProgress>(platform, severalLayers);
        const ExportResult result = Export(request, context);
        return Finished(options, result, targets, *map, err);
    } catch (...) {
        return FailureOutsideTheExport(err);
    }
}

int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << kUsage;
        return kExitDone;
    }
    if (options.version) {
        out << "tarnwick2xl " << identity::kVersionText << "\n";
        return kExitDone;
    }
    if (options.listReferences) {
        for (const auto& reference : geometry::MapReferences()) {
            out << reference.code << '\t' << reference.name << '\n';
        }
        return kExitDone;
    }
    try {
        // Before anything is opened: some are read once, when GDAL's drivers are registered.
        gdal::SetConfigOptions(options.config);
        std::shared_ptr<gdal::GdalMapDocument> document;
        try {
            gdal::GdalSourceOptions source = options.source;
            if (!options.list && !options.allLayers) {
                // A layer of several kinds of shape, named with its kind, is read once, by its
                // export; not named, as it is, for the kind of its first shape.
                source.layerNames = options.layers;
            }
            document = gdal::OpenDatasets(options.datasets, options.srs, source);
        } catch (const Error& error) {
            throw HostError(kExitUsage, error.Description());
        }
        const std::shared_ptr<IMap> map = document->FocusMap();
        if (options.list) {
            PrintMap(*map, out);
            return kExitDone;
        }
        gdal::ProtectDatasetFiles(options.datasets, document->DatasetFiles());
        RefuseUnfitReference(options, *map);
        if (!ExportsSeveralLayers(options) || FormatOf(options).sheetPerLayer) {
            RefuseOutputOverInput(options, options.output);
        }
        return ExportFromMap(options, map, err);
    } catch (...) {
        return FailureOutsideTheExport(err);
    }
}

} // namespace tarnwick::cli
