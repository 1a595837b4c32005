#pragma once
// What an export resolves once, when its feature source is open and before its first feature:
// the layer kind, the measures asked for, the identifier's and the chosen fields' indices, the
// map's reference and the regional settings. The per-feature path reads nothing else, so it
// can run on any thread.

#include "dialog/FrmExportDialog.h"
#include "platform/IEllipsoidalMeasures.h"
#include "platform/IFeatureRanges.h"
#include "platform/IGeometry.h"
#include "platform/Platform.h"
#include "platform/RegionalSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class IFields;

struct PlannedField {
    std::string text;   // the dialog's text: header, attribute name and lookup key
    int32_t index = -1; // in the layer's fields; -1 when no field has that name or alias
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

    // Writers with a column counter count the fields' columns from here, so that passing the
    // 16-bit limit fails at the same field as it always did.
    bool countsColumns = false;
    int16_t columnsBeforeFields = 1;
    // The text writer cannot write a line without an identifier.
    bool nullIdentifierFails = false;

    std::string layerName;
    bool focusMapSet = false;
    std::shared_ptr<ISpatialReference> mapReference;
    RegionalSettings settings;

    // More than one: workers read, prepare, measure and format at the same time.
    int threads = 1;
    // Set when the features can be read as ranges, each worker on its own reader.
    std::shared_ptr<IFeatureRanges> ranges;
};

struct PlanSettings {
    bool countsColumns = false;
    // Whether the centroid's two columns stand for every layer kind, not only for polygons.
    bool centroidColumnsOnEveryKind = true;
    bool nullIdentifierFails = false;
};

// The host's extra measures that apply to what the dialog asks for: the centroid's longitude
// and latitude only with the centroid, vertex numbers only with the vertices.
ExtraMeasures ExtraMeasuresFor(const FrmExportDialog& dialog);

// Reads the dialog's controls, CurrentLayer's fields (a name first, else an alias, as the
// lists show alias names) and the focus map's reference. Call after the feature source is
// open: it relies on CurrentLayer being set.
ExportPlan PlanExport(FrmExportDialog& dialog, const PlanSettings& settings);

// The index of the field of that name, or else of that alias name; -1 when there is none.
int32_t FieldIndexOf(IFields& fields, const std::string& text);

// The field of a field-list entry that has `entriesBefore` entries of the same text before it:
// the next listed field of that alias name, or FieldIndexOf the text when there are no more.
int32_t ListedFieldIndexOf(IFields& fields, const std::string& text, int32_t entriesBefore);

} // namespace tarnwick
