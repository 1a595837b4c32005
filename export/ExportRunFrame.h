#pragma once
// The steps every writer runs: the save-target prompt, the wait cursor, the feature source, the
// values of a feature, its prepared shape and measures, and the error route.

#include "export/ExportPlan.h"
#include "export/ExportRequest.h"
#include "platform/Error.h"
#include "platform/FieldValue.h"
#include "platform/IFeatureCursor.h"
#include "platform/IFileSystem.h"
#include "platform/IGeometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class WriterStage;
struct ExportFormat;
struct Refusal;

inline constexpr const char* kSaveDialogTitle = "Export Polygon Properties to Excel File";

// The file an export writes, as the save-target prompt settled it.
struct SaveTarget {
    std::string path;
    // The user agreed to replace the file there. Without it nothing may be replaced, not even a
    // file that appears there while the export runs.
    bool replaceExisting = false;
};

// The output file: asked for in the Save As dialog when the request names none, and the
// overwrite question when it exists, unless the request says what to do then. None when the run
// ends here, with the refusal's reason. Nothing on disk changes here: an existing file is
// replaced only by a complete new one, when the writer closes or saves it.
std::optional<SaveTarget> PromptSaveTarget(const TargetRequest& request, const ExportFormat& format,
                                           Refusal& refusal);

// The hourglass on or off; while on, Progress tells how many features are done.
void WaitCursor(bool on);
void Progress(int64_t featuresDone);

// A cursor over all features of the layer, or over its selection.
std::shared_ptr<IFeatureCursor> OpenFeatureSource(const LayerRequest& layer);

// How many features the feature source gives, as the layer or its selection counts them; -1
// when that cannot be known (the count fails, or no source is chosen).
int64_t FeatureSourceCount(const LayerRequest& layer);

// What the per-feature path reads from one feature, in the order it reads it: the identifier,
// the prepared shape's measures, the chosen fields and the vertices. A record is reused from
// feature to feature, so its vectors keep their room.
struct FeatureRecord {
    FieldValue identifier;
    bool singlePoint = false; // Point kind and a point geometry
    double area = 0;
    double perimeter = 0;
    PointZM centroid;
    PointZM centroidLonLat;         // when the plan asks for it
    std::vector<FieldValue> fields; // one per planned field, the first fieldsRead of them read
    std::vector<PointZM> vertices;  // when the plan asks for vertices
    // Where each vertex stands, 0-based, when the plan asks for vertex numbers: the part, the
    // ring within the part (0 the exterior, then the holes; 0 for paths and points) and the
    // vertex within the ring or path.
    struct Place {
        int32_t part = 0;
        int32_t ring = 0;
        int32_t vertex = 0;
    };
    std::vector<Place> places;

    // How far the reading got; a failing feature's record holds what was read before the
    // failure, for a writer that puts values out as they are read.
    bool identifierRead = false;
    bool shapePrepared = false;
    size_t fieldsRead = 0;
    // Of the prepared shape: projected, but outside the map reference's area of use.
    int64_t verticesOutsideAreaOfUse = 0;

    // What reading keeps from one feature to the next so that it makes no new objects: the
    // shape, which the map model may fill again, and the views taken of that object, taken
    // again only when the object is another.
    struct ShapeViews {
        const IGeometry* of = nullptr;
        IPoint* point = nullptr;
        IMultipoint* multipoint = nullptr;
        ICurve* curve = nullptr;
        IArea* area = nullptr;
        IPointCollection* vertices = nullptr;
        bool adviceAsked = false;
        IProjectionAdvice* advice = nullptr;
        bool partsAsked = false;
        IShapeParts* parts = nullptr;
    };
    std::shared_ptr<IGeometry> shape;
    ShapeViews views;
};

// After a feature is put out: tells the host what its reading found that it should know (see
// IRunNotices), then the progress; raises ExportCancelled when the request's flag is set.
void FeatureDone(const ExportPlan& plan, const FeatureRecord& record, int64_t featuresDone);
// The same from the two things it reads of the record.
void FeatureDone(const ExportPlan& plan, const FieldValue& identifier,
                 int64_t verticesOutsideAreaOfUse, int64_t featuresDone);

// The identifier value, the shape preparation (a projection error names the feature by its
// identifier and the layer), the measures the plan asks for, the field values and the
// vertices. A field the plan could not find fails here, at the feature, as the lookup does.
void ReadFeature(IFeature& feature, const ExportPlan& plan, FeatureRecord& record);

// Tells the host that the run is over (see IRunNotices): after the writer's file is complete,
// and from the error route.
void RunEnded(bool written);

// The request's flag stopped the run: no report, and the target keeps what it held.
struct ExportCancelled {};

// Call inside a writer's catch block: discards the writer's unfinished file if it is open (the
// target keeps what it held), resets the pointer and reports the caught error with the writer's
// call-stack entry. Gives the error reported.
Error ErrorRoute(const std::string& writerName, WriterStage* stage);

} // namespace tarnwick
