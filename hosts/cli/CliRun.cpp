#include "hosts/cli/CliRun.h"

#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "hosts/cli/LayerOutputs.h"
#include "hosts/cli/LayerWorkbook.h"
#include "hosts/cli/LayersProgress.h"
#include "hosts/cli/MapLayers.h"
#include "hosts/cli/RowCounting.h"
#include "hosts/cli/RunSummary.h"
#include "hosts/cli/RunWarnings.h"
#include "platform/Error.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/QuotedName.h"
#include "platform/RunContext.h"
#include "platform/SecretMask.h"
#include "platform/console/ConsolePlatform.h"
#include "platform/console/TerminalStream.h"
#include "platform/gdal/CoordinateColumns.h"
#include "platform/gdal/GdalApplication.h"
#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalMapDocument.h"
#include "platform/gdal/ProtectedDatasets.h"
#include "platform/geometry/EllipsoidalMeasureService.h"
#include "platform/geometry/ReferenceCatalog.h"
#include "platform/posix/OutputFile.h"
#include "platform/posix/ProtectedInputs.h"
#include "platform/sheet/SheetApplication.h"

#include <algorithm>

namespace tarnwick::cli {

namespace {

constexpr WindowHandle kHostWindow = 1;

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
    auto* layer = dynamic_cast<gdal::GdalFeatureLayer*>(entry.featureLayer.get());
    const std::string options = layer != nullptr ? gdal::CoordinateColumnsOptions(*layer) : "";
    return options.empty()
               ? ""
               : "; the columns of '" + entry.layer->Name() +
                     "' look like coordinates: " + options + " would read them as points";
}

std::string CoordinateColumnsHint(IMap& map) {
    std::string hints;
    for (const MapLayer& entry : WalkLayers(map)) {
        hints += CoordinateColumnsHint(entry);
    }
    return hints;
}

// The layers to export, in the order given, or the map's for --all-layers.
std::vector<MapLayer> ChooseLayers(IMap& map, const CliOptions& options) {
    const auto layers = WalkLayers(map);
    std::vector<std::string> exportable;
    std::vector<MapLayer> candidates;
    for (const auto& entry : layers) {
        auto featureClass = entry.featureLayer ? entry.featureLayer->FeatureClass() : nullptr;
        if (featureClass && KindOfShapeType(featureClass->ShapeType()) >= 0) {
            exportable.push_back(entry.layer->Name());
            candidates.push_back(entry);
        }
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
                                        [&](const auto& c) { return c.layer->Name() == name; });
        if (found != candidates.end()) {
            chosen.push_back(*found);
            continue;
        }
        for (const auto& entry : layers) {
            if (entry.layer->Name() == name) {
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

// Finds the text among the dialog's field list, or the alias of a field of that name.
int32_t FieldEntry(const CheckListBox& list, IFeatureLayer& layer, const std::string& text,
                   const char* option) {
    for (int32_t i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == text) {
            return i;
        }
    }
    auto fields = layer.FeatureClass()->Fields();
    const int32_t index = fields->FindField(text);
    if (index >= 0) {
        const std::string alias = fields->Field(index)->AliasName();
        for (int32_t i = 0; i < list.ListCount(); ++i) {
            if (list.List(i) == alias) {
                return i;
            }
        }
    }
    throw HostError(kExitUsage, std::string(option) + " " + QuotedName(text) +
                                    " names no field of " + QuotedName(layer.Name()) +
                                    "; its fields are " + Choices(list.items));
}

// The filter is run once, so that a bad one is refused here, before the output is touched, and
// not by the export's error route.
void SelectWhere(const CliOptions& options, IFeatureLayer& layer) {
    if (options.where.empty()) {
        return;
    }
    auto gdalLayer = dynamic_cast<gdal::GdalFeatureLayer*>(&layer);
    if (!gdalLayer) {
        throw HostError(kExitUsage, "--where is not available for this layer");
    }
    try {
        // Run once to refuse a bad filter now; counted only where that reads nothing more.
        gdalLayer->SetSelectionWhere(options.where, gdal::GdalFeatureLayer::Counting::WhereKnown);
    } catch (const Error& error) {
        const std::string where =
            ExportsSeveralLayers(options) ? " on " + QuotedName(layer.Name()) : "";
        throw HostError(kExitUsage, "--where " + QuotedName(options.where) + " is refused" + where +
                                        ": " + error.Description());
    }
}

OutputFormat FormatOf(const CliOptions& options) {
    return options.format.value_or(FormatFromExtension(options.output));
}

// The user's part: kind, layer (text, then click), identifier, features, measures, fields, output.
// Returns the features the export will go through.
int64_t ChooseInDialog(const CliOptions& options, const MapLayer& chosen, FrmExportDialog& dialog) {
    IFeatureLayer& layer = *chosen.featureLayer;
    const int ownKind = KindOfShapeType(layer.FeatureClass()->ShapeType());
    dialog.ClickLayerType(options.kind.value_or(ownKind));
    dialog.TypeLayerText(layer.Name());
    dialog.CboPolygonLayer_Click();
    if (dialog.CurrentLayer.get() != &layer) {
        throw HostError(kExitUsage, "the layer " + QuotedName(layer.Name()) +
                                        "' could not be chosen: another layer of the same name "
                                        "comes first in the map");
    }
    if (!options.id.empty()) {
        const int32_t entry = FieldEntry(dialog.LstFields, layer, options.id, "--id");
        dialog.ChooseIdentifierItem(entry);
    }
    int64_t total = layer.FeatureClass()->FeatureCount(nullptr);
    if (options.selected) {
        auto selection = QueryInterface<IFeatureSelection>(chosen.featureLayer)->SelectionSet();
        total = selection->Count();
        if (dialog.OptSelectedFeatures.enabled) {
            dialog.ClickSelectedFeatures();
        } else {
            // An empty selection still means the selection: the file holds its opening alone.
            dialog.OptSelectedFeatures.value = true;
            dialog.OptAllFeatures.value = false;
        }
    }
    dialog.SetCheck(dialog.ChkArea, options.area);
    dialog.SetCheck(dialog.ChkPerimeter, options.perimeter);
    dialog.SetCheck(dialog.ChkCentroidCoordinates, options.centroid);
    dialog.SetCheck(dialog.chkPointsCoordinates, options.vertices);
    for (int32_t i = 0; i < dialog.LstFields.ListCount() && options.allFields; ++i) {
        dialog.SetFieldChecked(i, true);
    }
    for (const auto& field : options.fields) {
        dialog.SetFieldChecked(FieldEntry(dialog.LstFields, layer, field, "--field"), true);
    }
    const OutputFormat format = FormatOf(options);
    dialog.ClickExportOption(format == OutputFormat::Excel ? 0
                             : format == OutputFormat::Xml ? 1
                                                           : 2);
    return total;
}

enum class Outcome { Done, Reported, Refused, NothingWritten };

// Clicks Export and reads what the run left: a report, a refused overwrite, an error box.
Outcome ClickExport(ConsolePlatform& platform, FrmExportDialog& dialog, const std::string& target,
                    std::ostream& err) {
    const size_t boxesBefore = platform.messageBox->Shown().size();
    dialog.CmdExport_Click();
    if (platform.recorder->Reported()) {
        return Outcome::Reported; // the report is on standard error already
    }
    const auto& boxes = platform.messageBox->Shown();
    for (size_t i = boxesBefore; i < boxes.size(); ++i) {
        if (boxes[i].answer == msgbox::kNo) {
            err << "tarnwick2xl: " << QuotedName(target)
                << " exists; add --force to overwrite it\n";
            return Outcome::Refused;
        }
    }
    const bool errorBoxShown =
        std::any_of(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end(),
                    [](const auto& box) { return (box.buttons & 7) != msgbox::kYesNo; });
    if (errorBoxShown || !dialog.CurrentLayer) {
        err << "tarnwick2xl: nothing was written\n";
        return Outcome::NothingWritten;
    }
    return Outcome::Done;
}

std::optional<MapReference> MapReferenceOf(IMap& map) {
    auto reference = map.SpatialReference();
    return DescribeMapReference(reference ? reference->Definition() : "");
}

// With vertices, the rows or lines they took, less the header.
std::optional<int64_t> VertexRows(const CliOptions& options, const RowCount& rows) {
    const OutputFormat format = FormatOf(options);
    if (!options.vertices || format == OutputFormat::Xml) {
        return std::nullopt;
    }
    return format == OutputFormat::Excel ? rows.lastRow - 1 : rows.lines - 1;
}

int RunExport(const CliOptions& options, ConsolePlatform& platform, const RowCount& rows,
              const RunWarnings& warnings, IMap& map, FrmExportDialog& dialog, std::ostream& err) {
    const MapLayer chosen = ChooseLayers(map, options).front();
    SelectWhere(options, *chosen.featureLayer);
    const int64_t total = ChooseInDialog(options, chosen, dialog);
    platform.screen->SetTotal(total);
    if (ClickExport(platform, dialog, options.output, err) != Outcome::Done) {
        return kExitFailed;
    }
    err << warnings.Lines();
    if (options.selected && platform.screen->FeaturesDone() == 0) {
        // A filter that matches nothing is most often a typing error: the file would not say so.
        err << NoMatchWarning(chosen.layer->Name(), options.where);
    }
    if (!options.quiet && IsTerminal(err)) {
        const RunFigures figures{.features = platform.screen->FeaturesDone(),
                                 .vertexRows = VertexRows(options, rows),
                                 .output = options.output,
                                 .geodesic = options.geodesic};
        err << SummaryLine(figures, MapReferenceOf(map)) << std::endl;
    }
    if (options.numericProgress) {
        err << NumericFiguresLine(platform.screen->FeaturesDone(),
                                  RowsBelowHeader(FormatOf(options), rows))
            << std::endl;
    }
    return kExitDone;
}

std::string Quoted(const std::vector<std::string>& paths, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += (text.empty() ? "" : ", ") + QuotedName(paths[i]);
    }
    return text;
}

// What a run of several layers needs besides the dialog: the one workbook, or the Save As answer
// for each layer's file, and the progress of them all.
struct LayerServices {
    std::shared_ptr<LayerWorkbook> workbook; // none for text and XML
    std::shared_ptr<LayersProgress> progress;
};

// Every layer is chosen in the dialog, and every file checked, before the first is written; then
// each layer is exported in turn, and the first that fails ends the run: a workbook is saved only
// with every layer in it, and of the files a layer the ones before the failure stay.
int RunLayers(const CliOptions& options, ConsolePlatform& platform, RowCount& rows,
              const RunWarnings& warnings, IMap& map, FrmExportDialog& dialog,
              const LayerServices& services, std::ostream& err) {
    const std::vector<MapLayer> chosen = ChooseLayers(map, options);
    std::vector<std::string> names;
    for (const auto& layer : chosen) {
        names.push_back(layer.layer->Name());
    }
    const bool workbook = FormatOf(options) == OutputFormat::Excel;
    std::vector<std::string> targets;
    if (workbook) {
        targets = LayerSheetNames(names);
    } else {
        if (posix::IsStreamName(options.output) || options.output.back() == '/') {
            throw HostError(kExitUsage, "several layers go to a file each beside -o, named after "
                                        "the layer; " +
                                            QuotedName(options.output) + " has no files beside it");
        }
        targets = LayerFilePaths(options.output, names);
        for (const std::string& target : targets) {
            RefuseOutputOverInput(options, target);
            if (!options.force && !platform.fileSystem->Dir(target).empty()) {
                err << "tarnwick2xl: " << QuotedName(target)
                    << " exists; add --force to overwrite it\n";
                return kExitFailed;
            }
        }
    }
    int64_t total = 0;
    for (const auto& layer : chosen) {
        SelectWhere(options, *layer.featureLayer);
        const int64_t count = ChooseInDialog(options, layer, dialog);
        total = total < 0 || count < 0 ? ConsoleScreen::kUnknownTotal : total + count;
    }
    platform.screen->SetTotal(total);

    std::vector<LayerFigures> figures;
    std::string noMatch;
    int64_t before = 0;
    int64_t rowsWritten = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        ChooseInDialog(options, chosen[i], dialog);
        if (workbook) {
            services.workbook->NextLayer(targets[i], i + 1 == chosen.size());
        } else {
            platform.commonDialog->SetAnswer(targets[i]);
        }
        platform.recorder->SetLead("tarnwick2xl: export of layer " + QuotedName(names[i]) +
                                   " failed");
        rows = RowCount{};
        services.progress->StartLayer(before);
        const std::string& output = workbook ? options.output : targets[i];
        const Outcome outcome = ClickExport(platform, dialog, output, err);
        if (outcome != Outcome::Done) {
            if (workbook && outcome == Outcome::Reported) {
                err << "tarnwick2xl: " << QuotedName(options.output)
                    << " was not written: the workbook is saved only with every layer in it\n";
            } else if (i > 0) {
                err << "tarnwick2xl: written before the failure: " << Quoted(targets, 0, i)
                    << (i + 1 < targets.size()
                            ? "; not written: " + Quoted(targets, i, targets.size())
                            : "")
                    << "\n";
            }
            return kExitFailed;
        }
        const int64_t done = platform.screen->FeaturesDone() - before;
        before += done;
        rowsWritten += RowsBelowHeader(FormatOf(options), rows);
        if (options.selected && done == 0) {
            noMatch += NoMatchWarning(names[i], options.where);
        }
        figures.push_back({names[i], RunFigures{.features = done,
                                                .vertexRows = VertexRows(options, rows),
                                                .output = workbook ? "" : targets[i]}});
    }
    err << warnings.Lines() << noMatch;
    if (!options.quiet && IsTerminal(err)) {
        err << LayersSummaryLine(figures, workbook ? options.output : "", options.geodesic,
                                 MapReferenceOf(map))
            << std::endl;
    }
    if (options.numericProgress) {
        err << NumericFiguresLine(before, rowsWritten) << std::endl;
    }
    return kExitDone;
}

} // namespace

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
            document = gdal::OpenDatasets(options.datasets, options.srs, options.source);
        } catch (const Error& error) {
            throw HostError(kExitUsage, error.Description());
        }
        if (options.list) {
            PrintMap(*document->FocusMap(), out);
            return kExitDone;
        }
        gdal::ProtectDatasetFiles(options.datasets, document->DatasetFiles());
        RefuseUnfitReference(options, *document->FocusMap());
        const bool severalLayers = ExportsSeveralLayers(options);
        if (!severalLayers || FormatOf(options) == OutputFormat::Excel) {
            RefuseOutputOverInput(options, options.output);
        }

        // Everything this run keeps, for the calls it makes on this thread; another run in the
        // same process keeps its own.
        RunContext context;
        RunContextBinding binding(context);

        ConsoleOptions consoleOptions;
        consoleOptions.out = &err;
        consoleOptions.quiet = options.quiet;
        consoleOptions.yesNoAnswer = options.force ? msgbox::kYes : msgbox::kNo;
        consoleOptions.saveAsPath = options.output;
        consoleOptions.reportLead = "tarnwick2xl: export failed";
        ConsolePlatform platform = MakeConsolePlatform(consoleOptions);
        // The path on the command line is the file the user means, extension or not.
        platform.commonDialog->SetAppendDefaultExt(false);
        // The answer to overwriting was given on the command line; the host says the outcome.
        platform.messageBox->SetEchoQuestions(false);
        platform.messageBox->SetLead("tarnwick2xl");
        platform.screen->SetNumericLines(options.numericProgress);
        auto rows = std::make_shared<RowCount>();
        platform.services.fileSystem = CountingFileSystem(platform.fileSystem, rows);
        const int threads = ExportThreads(options);
        const auto createApplication = [threads, &options] {
            // A workbook's parts deflate on as many threads as the export runs on.
            sheet::SheetSettings settings{static_cast<unsigned>(threads)};
            if (options.workbookFormat != WorkbookFormat::ByExtension) {
                settings.format = options.workbookFormat == WorkbookFormat::Xlsx
                                      ? sheet::SaveFormat::OfficeOpenXml
                                      : sheet::SaveFormat::Biff8;
            }
            return sheet::CreateSheetApplication({}, settings);
        };
        LayerServices layerServices;
        if (severalLayers) {
            layerServices.workbook = std::make_shared<LayerWorkbook>(createApplication);
            layerServices.progress = std::make_shared<LayersProgress>(platform.screen);
            platform.services.screen = layerServices.progress;
        }
        platform.services.createExcelApplication = [rows, createApplication,
                                                    book = layerServices.workbook] {
            return CountingApplication(book ? book->Application() : createApplication(), rows);
        };
        platform.services.exportThreads = threads;
        platform.services.extraMeasures.ellipsoidal = options.geodesic;
        platform.services.extraMeasures.centroidLonLat = options.centroidLonLat;
        platform.services.extraMeasures.vertexIndex = options.vertexIndex;
        platform.services.createEllipsoidalMeasures = geometry::MakeEllipsoidalMeasures;
        auto warnings = std::make_shared<RunWarnings>();
        platform.services.runNotices = warnings;
        context.services = platform.services;

        auto command = CreateObject(identity::kProgId);
        command->OnCreate(std::make_shared<gdal::GdalApplication>(document, kHostWindow));
        if (!command->Enabled()) {
            if (!platform.messageBox->Shown().empty()) {
                return kExitFailed;
            }
            throw HostError(kExitUsage,
                            "the map holds no layer of points, lines or polygons: " +
                                ShownDatasets(options.datasets) +
                                (options.datasets.size() == 1 ? " has none" : " have none") +
                                CoordinateColumnsHint(*document->FocusMap()));
        }
        command->OnClick();
        FrmExportDialog& dialog = ExportDialogInstance();
        if (!dialog.Shown()) {
            return kExitFailed; // the command's error box is on standard error
        }
        IMap& map = *document->FocusMap();
        const int status =
            severalLayers
                ? RunLayers(options, platform, *rows, *warnings, map, dialog, layerServices, err)
                : RunExport(options, platform, *rows, *warnings, map, dialog, err);
        dialog.CmdCancel_Click();
        return status;
    } catch (const HostError& error) {
        err << "tarnwick2xl: " << error.what() << "\n";
        return error.Status();
    } catch (const Error& error) {
        // Outside the export's error route: the datasets could not be read to list them, count
        // their features or choose their layers.
        err << "tarnwick2xl: " << error.Description() << "\n";
        return kExitUsage;
    }
}

} // namespace tarnwick::cli
