#pragma once
// What the user asks of an export, free of any window: the map and its layers, the identifier
// and fields of each, the features, the measures, the format, the target and what to do when it
// exists, the threads, and where the progress goes and how to stop. The dialog fills one from its
// controls when Export is clicked; a host without the dialog fills one from its own options.
// Every member has a default, so that a new one can be added without changing those who fill
// the rest.

#include "platform/ICommonDialog.h"
#include "platform/ILayer.h"
#include "platform/IMap.h"
#include "platform/Platform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The layer kind: the shape handling and the measures that apply.
enum class LayerKind { Point = 0, Polyline = 1, Polygon = 2 };

// Which of the layer's features: all, or its selection. NotChosen fails at the feature source, as
// a dialog whose feature options are both off does.
enum class FeatureChoice { All, Selected, NotChosen };

// How the identifier and the fields are named.
enum class FieldNaming {
    // As the dialog's lists give them: each text is looked up by name, else by alias, when a
    // feature is read, and a text that names no field fails there.
    ListEntries,
    // The user's names of listed fields (a field's name or its alias): a name the list lacks
    // refuses the export before anything is written, and the fields come out in the list's order.
    FieldNames,
};

// A field as an entry of the layer's field list: its text, and how many entries of the same
// text stand before it (fields that share an alias, such as DBF columns without a name).
struct FieldChoice {
    std::string text;
    int32_t sameTextBefore = 0;
};

struct Measures {
    bool area = false;
    bool perimeter = false;
    bool centroid = false;
    bool vertices = false;
};

struct LayerRequest {
    // None: the export fails at the feature source, after the writer's opening.
    std::shared_ptr<IFeatureLayer> layer;
    LayerKind kind = LayerKind::Polyline;
    FeatureChoice features = FeatureChoice::All;
    FieldNaming naming = FieldNaming::ListEntries;
    // None: the first listed field (with FieldNames).
    std::optional<std::string> identifier;
    // In the list's order with ListEntries; in any order with FieldNames.
    std::vector<FieldChoice> fields;
    // Every listed field (with FieldNames).
    bool allFields = false;
    // The worksheet's name in a workbook of a sheet a layer; empty keeps the one it comes with.
    std::string sheetName;
    // The file of this layer where each layer has a file of its own; empty: the request's.
    std::string target;
};

enum class WhenTargetExists {
    Ask,     // the overwrite question
    Refuse,  // nothing is written
    Replace, // by the complete new file
};

struct TargetRequest {
    // Empty: asked for in the Save As dialog, with the format's extension and filter.
    std::string path;
    WhenTargetExists whenExists = WhenTargetExists::Ask;
    // The Save As dialog that asks for an empty path.
    std::shared_ptr<ICommonDialog> saveAs;
};

// Told on the thread that called Export.
class IExportProgress {
public:
    virtual ~IExportProgress() = default;
    // Before the first layer: the features the export will go through, or -1 when they cannot
    // be counted.
    virtual void Started(int64_t /*total*/) {}
    virtual void LayerStarted(size_t /*index*/, const std::string& /*name*/) {}
    // After each feature is put out: the features of the whole export done so far.
    virtual void FeaturesDone(int64_t done) = 0;
};

struct ExportRequest {
    // The map whose spatial reference every shape is projected into; none fails at the first
    // shape.
    std::shared_ptr<IMap> map;
    // Several go to one workbook, a sheet each, or to a file each (LayerRequest::target).
    std::vector<LayerRequest> layers;
    Measures measures;
    // Beyond the dialog's: each applies only with the measure it belongs to.
    ExtraMeasures extra;
    // A name of the format registry (export/ExportFormats.h).
    std::string format;
    TargetRequest target;
    // More than one: workers read, project, measure and format at the same time.
    int threads = 1;
    // None: the progress goes to the screen.
    std::shared_ptr<IExportProgress> progress;
    // Set from any thread, it ends the export after the feature being put out, leaving the
    // target as it was.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

} // namespace tarnwick
