#pragma once
// What an export resolves once for each layer before its first feature: the layer kind, the
// measures asked for, the identifier's and the chosen fields' texts and indices, the map's
// reference and the regional settings. It is made in two steps: its layout (the columns, from
// the request alone) before the writer's opening, and the layer's part (the indices, the map's
// reference) once the feature source is open. The per-feature path reads nothing else, so it
// can run on any thread.

#include "export/ExportRequest.h"
#include "platform/AreaOfUseTally.h"
#include "platform/IEllipsoidalMeasures.h"
#include "platform/IFeatureRanges.h"
#include "platform/IGeometry.h"
#include "platform/Platform.h"
#include "platform/RegionalSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class IFields;
struct Refusal;

struct PlannedField {
    std::string text;   // the list's text: header, attribute name and lookup key
    int32_t index = -1; // in the layer's fields; -1 when no field has that name or alias
    // Entries of the same text before it in the field list.
    int32_t sameTextBefore = 0;
};

// What the run tells as features are put out, and gathers for the result: the features done
// of the whole export, where the progress goes, whether to stop.
struct RunProgress {
    int64_t before = 0; // features of the layers before this one
    int64_t done = 0;   // of this layer
    IExportProgress* sink = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    AreaOfUseTally outsideAreaOfUse;
};

struct ExportPlan {
    LayerKind kind = LayerKind::Point;
    bool area = false;
    bool perimeter = false;
    bool centroid = false;
    bool vertices = false;
    // Chosen in the host beyond the dialog: measures on the ellipsoid, the centroid's longitude
    // and latitude wherever the centroid stands, each vertex's part, ring and number.
    bool ellipsoidal = false;
    bool centroidLonLat = false;
    bool vertexIndex = false;
    std::shared_ptr<IEllipsoidalMeasures> ellipsoid; // set when either of the first two is
    PlannedField identifier;
    std::vector<PlannedField> fields; // the selected entries of the field list, in list order
    // Whether the indices are resolved already, as the fields were named by the user.
    bool indicesResolved = false;

    // Writers with a column counter count the fields' columns from here, so that passing the
    // 16-bit limit fails at the same field as it always did.
    bool countsColumns = false;
    int16_t columnsBeforeFields = 1;
    // The text writer cannot write a line without an identifier.
    bool nullIdentifierFails = false;

    std::string layerName;
    std::string sheetName; // the worksheet's, in a workbook of a sheet a layer
    bool focusMapSet = false;
    std::shared_ptr<ISpatialReference> mapReference;
    RegionalSettings settings;

    // More than one: workers read, prepare, measure and format at the same time.
    int threads = 1;
    // Set when the features can be read as ranges, each worker on its own reader.
    std::shared_ptr<IFeatureRanges> ranges;

    // None: the features done go to the screen alone.
    RunProgress* progress = nullptr;
    // What the layer's request says, for what a writer asks of it late (how many features).
    const LayerRequest* source = nullptr;
};

struct PlanSettings {
    bool countsColumns = false;
    // Whether the centroid's two columns stand for every layer kind, not only for polygons.
    bool centroidColumnsOnEveryKind = true;
    bool nullIdentifierFails = false;
};

// The host's extra measures that apply to what is asked: the centroid's longitude and latitude
// only with the centroid, vertex numbers only with the vertices.
ExtraMeasures ExtraMeasuresFor(const ExportRequest& request);

// The plan's layout: the kind, the measures, the columns and the fields' texts, from the request
// alone. With FieldNames, the layer's field list is read here, once, and the user's names are
// resolved into its entries and their fields; a name it lacks is a refusal, and the plan is not
// to be used.
ExportPlan PlanLayout(const ExportRequest& request, const LayerRequest& layer,
                      const PlanSettings& settings, std::optional<Refusal>& refusal);

// The layer's part, once its feature source is open: its name, the fields' indices (a name
// first, else an alias, as the lists show alias names), the map's reference and the ranges.
void ResolveLayerPlan(ExportPlan& plan, const ExportRequest& request, const LayerRequest& layer);

// The index of the field of that name, or else of that alias name; -1 when there is none.
int32_t FieldIndexOf(IFields& fields, const std::string& text);

// The field of a field-list entry that has `entriesBefore` entries of the same text before it:
// the next listed field of that alias name, or FieldIndexOf the text when there are no more.
int32_t ListedFieldIndexOf(IFields& fields, const std::string& text, int32_t entriesBefore);

} // namespace tarnwick
