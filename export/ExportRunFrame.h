#pragma once
// The steps every writer runs: the save-target prompt, the wait cursor, the feature source, the
// values of a feature, its prepared shape and measures, and the error route.

#include "dialog/FrmExportDialog.h"
#include "platform/FieldValue.h"
#include "platform/IFeatureCursor.h"
#include "platform/IFileSystem.h"
#include "platform/IGeometry.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

inline constexpr const char* kSaveDialogTitle = "Export Polygon Properties to Excel File";

struct SaveTargetSettings {
    const char* defaultExt;
    const char* filter;
    // Whether Yes to the overwrite question deletes the existing file at once.
    bool deletesExisting;
};

// Asks for the output file and confirms overwriting it. None when the run ends here; then
// CurrentLayer is cleared.
std::optional<std::string> PromptSaveTarget(FrmExportDialog& dialog,
                                            const SaveTargetSettings& settings);

// The hourglass on or off; while on, Progress tells how many features are done.
void WaitCursor(bool on);
void Progress(int64_t featuresDone);

// A cursor over all features of CurrentLayer, or over its selection.
std::shared_ptr<IFeatureCursor> OpenFeatureSource(FrmExportDialog& dialog);

// The feature's value of the field whose name, or else whose alias name, is the text; a text
// that names no field raises an error that names it.
FieldValue FieldValueOf(IFeature& feature, const std::string& text, FrmExportDialog& dialog);

// A feature's shape in the views its layer kind needs, projected into the focus map's reference.
struct PreparedShape {
    std::shared_ptr<IGeometry> shape;
    bool singlePoint = false;                   // Point kind and a point geometry
    std::shared_ptr<IPoint> point;              // the point view of a single point
    std::shared_ptr<ICurve> curve;              // Polyline and Polygon
    std::shared_ptr<IArea> area;                // Polygon
    std::shared_ptr<IPointCollection> vertices; // every kind but the single point
};

// A projection error names the feature by its identifier and the layer.
PreparedShape PrepareShape(IFeature& feature, LayerKind kind, const FieldValue& identifier,
                           const FrmExportDialog& dialog);

// Each vertex of the prepared shape in order: the single point, or the point collection.
int32_t VertexCount(const PreparedShape& prepared);
PointZM Vertex(const PreparedShape& prepared, int32_t index);

// Call inside a writer's catch block: closes the writer's file if it is open, resets the
// pointer and reports the caught error with the writer's call-stack entry.
void ErrorRoute(const std::string& writerName, ITextOutput* output);

} // namespace tarnwick
