/*
 * Takes an export from the dialog's choices to feature values that are ready to write. PlanExport
 * turns the dialog, the layer and the focus map into a plan. ReadFeature then fills a reusable
 * record from each feature, following that plan. The identifier is read before the shape because
 * projection errors are worded with it, and the shape is projected before anything is measured. A
 * chosen field that was not found, or a missing focus map, does not stop planning but raises once
 * a feature is read. ErrorRoute closes a failed run from inside a writer's catch block.
 */
#include "export/ExportRunFrame.h"

#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "errors/CaughtError.h"
#include "errors/ErrorHandling.h"
#include "export/ValueText.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IMap.h"
#include "platform/Int16.h"
#include "platform/Platform.h"

#include <algorithm>
#include <unordered_map>

namespace tarnwick {

namespace {

// Turns a null pointer into a raised error instead of a crash. The reference owns nothing, so some
// shared pointer must outlive its use.
template <class T> T& Required(const std::shared_ptr<T>& object) {
    if (!object) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return *object;
}

// Null and a missing interface raise different errors: object not set for the first, type mismatch
// for the second. The returned pointer shares ownership with the one passed in.
template <class T, class U> std::shared_ptr<T> RequiredView(const std::shared_ptr<U>& shape) {
    Required(shape);
    auto view = QueryInterface<T>(shape);
    if (!view) {
        Raise(errors::kTypeMismatch, identity::kLibraryTitle,
              std::string(errors::kTypeMismatchText) +
                  ": the feature's shape does not fit the chosen layer kind.");
    }
    return view;
}

} // namespace

std::optional<SaveTarget> PromptSaveTarget(FrmExportDialog& dialog,
                                           const SaveTargetSettings& settings) {
    ICommonDialog& saveDialog = Required(dialog.CmnDlgSaveFile);
    // Emptied before the dialog is shown, so that a name left from an earlier run cannot pass for
    // this run's choice.
    saveDialog.SetFileName("");
    saveDialog.SetDefaultExt(settings.defaultExt);
    saveDialog.SetFilter(settings.filter);
    saveDialog.SetDialogTitle(kSaveDialogTitle);
    saveDialog.ShowSave();
    const std::string target = saveDialog.FileName();
    if (target.empty()) {
        dialog.CurrentLayer = nullptr;
        return std::nullopt;
    }
    const bool exists = FileExists(target);
    if (exists) {
        const int32_t answer = MessageBox().MsgBox(
            "The file '" + target + "' already exists, \r\ndo you want to overwrite it?",
            msgbox::kYesNo | msgbox::kDefaultButton1, kSaveDialogTitle);
        if (answer != msgbox::kYes) {
            dialog.CurrentLayer = nullptr;
            return std::nullopt;
        }
    }
    // Here exists also means that the user answered yes, since any other answer has returned
    // above. False means that no file stood there at the time of the check.
    return SaveTarget{target, exists};
}

void WaitCursor(bool on) {
    Screen().SetMousePointer(on ? pointer::kHourglass : pointer::kDefault);
}

void Progress(int64_t featuresDone) {
    Screen().Progress(featuresDone);
}

void FeatureDone(const ExportPlan& plan, const FeatureRecord& record, int64_t featuresDone) {
    FeatureDone(plan, record.identifier, record.verticesOutsideAreaOfUse, featuresDone);
}

// A feature with no outside vertices sends no notice, but its progress is still told. Without a
// map reference the notice carries an empty reference name.
void FeatureDone(const ExportPlan& plan, const FieldValue& identifier,
                 int64_t verticesOutsideAreaOfUse, int64_t featuresDone) {
    if (verticesOutsideAreaOfUse > 0) {
        if (const auto& notices = Platform().runNotices) {
            notices->VerticesOutsideAreaOfUse(plan.layerName, ValueText(identifier, plan.settings),
                                              verticesOutsideAreaOfUse,
                                              plan.mapReference ? plan.mapReference->Name() : "");
        }
    }
    Progress(featuresDone);
}

// The option for all features is tested first, so it wins if both are set. With neither set this
// raises, whereas FeatureSourceCount returns -1.
std::shared_ptr<IFeatureCursor> OpenFeatureSource(FrmExportDialog& dialog) {
    // Held, not borrowed: a map model may make the feature class anew at each asking.
    const auto featureClassHeld = Required(dialog.CurrentLayer).FeatureClass();
    IFeatureClass& featureClass = Required(featureClassHeld);
    QueryFilter filter;
    filter.SetWhereClause("");
    if (dialog.OptAllFeatures.value) {
        return featureClass.Search(&filter, false);
    }
    if (dialog.OptSelectedFeatures.value) {
        auto selection = RequiredView<IFeatureSelection>(dialog.CurrentLayer);
        auto cursor = Required(selection->SelectionSet()).Search(&filter, false);
        // The selection's search is not typed as a feature cursor, so the result is asked for that
        // interface, and a cursor without it is a type mismatch.
        auto featureCursor = QueryInterface<IFeatureCursor>(cursor);
        if (!featureCursor) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        return featureCursor;
    }
    Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
}

// The null checks inside raise Error as well, so a missing layer, feature class or selection set
// ends as -1. Exceptions of other types still reach the caller.
int64_t FeatureSourceCount(FrmExportDialog& dialog) {
    try {
        QueryFilter filter;
        filter.SetWhereClause("");
        if (dialog.OptAllFeatures.value) {
            const auto featureClass = Required(dialog.CurrentLayer).FeatureClass();
            return Required(featureClass).FeatureCount(&filter);
        }
        if (dialog.OptSelectedFeatures.value) {
            auto selection = RequiredView<IFeatureSelection>(dialog.CurrentLayer);
            return Required(selection->SelectionSet()).Count();
        }
    } catch (const Error&) {
        // A count that fails tells nothing; the caller says what it knows without it.
    }
    return -1;
}

namespace {

// Only a missing focus map raises here. If there is a map, whatever reference it gave is returned,
// even null.
const std::shared_ptr<ISpatialReference>& MapReference(const ExportPlan& plan) {
    if (!plan.focusMapSet) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return plan.mapReference;
}

// The view of the record's shape as T, taken once for each shape object.
template <class T>
T* RequiredShapeView(FeatureRecord& record, T* FeatureRecord::ShapeViews::*view) {
    // A reference into the record, so the assignment below stores the view for later features. The
    // views are plain pointers into the object that record.shape keeps alive. A failed cast stores
    // null, so the next call asks again and raises again.
    T*& taken = record.views.*view;
    if (taken == nullptr) {
        taken = dynamic_cast<T*>(record.shape.get());
        if (taken == nullptr) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle,
                  std::string(errors::kTypeMismatchText) +
                      ": the feature's shape does not fit the chosen layer kind.");
        }
    }
    return taken;
}

// Puts the feature's shape into the record, projected into the map's reference, with the views
// its layer kind needs.
void ProjectShape(IFeature& feature, const ExportPlan& plan, FeatureRecord& record) {
    using Views = FeatureRecord::ShapeViews;
    const bool sameObject = feature.ShapeInto(record.shape);
    IGeometry& shape = Required(record.shape);
    // Both tests are needed. A new shape may be allocated at the address of one just freed, so
    // equal addresses do not prove that the old views still hold; and a record whose views were
    // not yet taken from this object has another address in views.of, or null.
    if (!sameObject || record.views.of != &shape) {
        record.views = Views{};
        record.views.of = &shape;
    }
    // Reset for each feature because the record is reused; the line and polygon cases below rely
    // on it staying false.
    record.singlePoint = false;
    switch (plan.kind) {
    case LayerKind::Point:
        if (shape.GeometryType() == geometry_type::kPoint) {
            record.singlePoint = true;
            RequiredShapeView(record, &Views::point)->Project(MapReference(plan));
        } else {
            RequiredShapeView(record, &Views::multipoint)->Project(MapReference(plan));
            // The result is dropped on purpose: the call stores the view and makes an unsuitable
            // shape fail now. ReadFeature later uses views.vertices without a check, and likewise
            // views.area for polygons.
            RequiredShapeView(record, &Views::vertices);
        }
        break;
    case LayerKind::Polyline:
    case LayerKind::Polygon:
        RequiredShapeView(record, &Views::curve)->Project(MapReference(plan));
        if (plan.kind == LayerKind::Polygon) {
            RequiredShapeView(record, &Views::area);
        }
        RequiredShapeView(record, &Views::vertices);
        break;
    }
}

// Needs record.identifier to be read already. A projection error keeps its number and source and
// gains the feature and layer in its text; other errors are rethrown unchanged.
void PrepareShape(IFeature& feature, const ExportPlan& plan, FeatureRecord& record) {
    try {
        ProjectShape(feature, plan, record);
    } catch (const Error& error) {
        if (error.Number() != errors::kProjectionError) {
            throw;
        }
        // The shape does not know whose it is; the user knows the feature by its identifier.
        Raise(error.Number(), error.Source(),
              "Feature with ID '" + ValueText(record.identifier, plan.settings) + "' of layer '" +
                  plan.layerName + "': " + error.Description());
    }
}

// A view the shape may or may not have, asked for once for each shape object.
template <class T>
T* OptionalShapeView(FeatureRecord& record, bool FeatureRecord::ShapeViews::*asked,
                     T* FeatureRecord::ShapeViews::*view) {
    // Null is a valid answer here, so a separate flag remembers that the question was put. Without
    // it, a shape lacking the interface would be cast again for every feature.
    if (!(record.views.*asked)) {
        record.views.*asked = true;
        record.views.*view = dynamic_cast<T*>(record.shape.get());
    }
    return record.views.*view;
}

// Part, ring and number of each vertex: a single point is vertex 0 of ring 0 of part 0, each
// point of a multipoint a part of its own, each path of a polyline a part with ring 0.
void PlaceVertices(FeatureRecord& record) {
    // Sizes the list and zeroes places left from the previous feature, which is already the right
    // answer for a single point.
    record.places.assign(record.vertices.size(), FeatureRecord::Place{});
    if (record.singlePoint) {
        return;
    }
    IShapeParts* parts = OptionalShapeView(record, &FeatureRecord::ShapeViews::partsAsked,
                                           &FeatureRecord::ShapeViews::parts);
    const std::vector<int32_t> none;
    const std::vector<int32_t>& ringStarts = parts ? parts->RingStarts() : none;
    const std::vector<int32_t>& partStarts = parts ? parts->PartStarts() : none;
    // Without ring starts each vertex becomes its own part: the third point of a multipoint gets
    // part 2, ring 0, vertex 0.
    if (ringStarts.empty()) {
        for (size_t v = 0; v < record.places.size(); ++v) {
            record.places[v].part = static_cast<int32_t>(v);
        }
        return;
    }
    size_t ring = 0;
    size_t part = 0;
    int32_t ringInPart = 0;
    int32_t vertexInRing = 0;
    for (size_t v = 0; v < record.places.size(); ++v) {
        // A loop rather than a single test, so that rings without vertices, whose starts are
        // equal, are all passed at once. With ring starts 0, 4, 8 and part starts 0, 2, vertex 5
        // is part 0, ring 1, vertex 1. Vertex 8 moves on to ring 2, which opens part 1, so it
        // becomes part 1, ring 0, vertex 0.
        while (ring + 1 < ringStarts.size() && static_cast<size_t>(ringStarts[ring + 1]) <= v) {
            ++ring;
            vertexInRing = 0;
            ++ringInPart;
            if (part + 1 < partStarts.size() && static_cast<size_t>(partStarts[part + 1]) <= ring) {
                ++part;
                ringInPart = 0;
            }
        }
        auto& place = record.places[v];
        // Paths of a polyline are parts; a polygon's rings stand in their part.
        place.part = partStarts.empty() ? static_cast<int32_t>(ring) : static_cast<int32_t>(part);
        place.ring = partStarts.empty() ? 0 : ringInPart;
        place.vertex = vertexInRing++;
    }
}

[[noreturn]] void RaiseFieldNotFound(const ExportPlan& plan, const std::string& text) {
    Raise(errors::kFieldNotFound, identity::kLibraryTitle,
          "The layer '" + plan.layerName + "' has no field named '" + text + "'.");
}

} // namespace

// A name match takes precedence over an alias. When several fields share the alias, the lowest
// index is returned.
int32_t FieldIndexOf(IFields& fields, const std::string& text) {
    int32_t index = fields.FindField(text);
    if (index < 0) {
        // The lists show alias names; find the field by its alias when no name matches.
        const int32_t count = fields.FieldCount();
        for (int32_t i = 0; i < count && index < 0; ++i) {
            if (fields.Field(i)->AliasName() == text) {
                index = i;
            }
        }
    }
    return index;
}

int32_t ListedFieldIndexOf(IFields& fields, const std::string& text, int32_t entriesBefore) {
    if (entriesBefore > 0) {
        // The list shows the listed fields' alias names in field order, so fields of one name
        // (two DBF columns without a name, say) are entries of one text: the n-th is the n-th.
        int32_t seen = 0;
        for (int32_t i = 0; i < fields.FieldCount(); ++i) {
            auto field = fields.Field(i);
            // The order of the conditions matters: seen grows only for fields that pass the type
            // and alias tests. With the text as alias of fields 2 and 5 and one entry before,
            // field 2 raises seen from 0 to 1 and field 5 is returned.
            if (field->Type() <= field_type::kOID && field->AliasName() == text &&
                seen++ == entriesBefore) {
                return i;
            }
        }
    }
    return FieldIndexOf(fields, text);
}

// Works on a copy, so the host's own settings stay as they are. The ellipsoidal choice passes
// through unchanged, as it depends on no checkbox.
ExtraMeasures ExtraMeasuresFor(const FrmExportDialog& dialog) {
    ExtraMeasures extra = Platform().extraMeasures;
    extra.centroidLonLat = extra.centroidLonLat && dialog.ChkCentroidCoordinates.value == 1;
    extra.vertexIndex = extra.vertexIndex && dialog.chkPointsCoordinates.value == 1;
    return extra;
}

ExportPlan PlanExport(FrmExportDialog& dialog, const PlanSettings& settings) {
    ExportPlan plan;
    plan.kind = dialog.CurrentLayerKind();
    plan.area = dialog.ChkArea.value == 1;
    plan.perimeter = dialog.ChkPerimeter.value == 1;
    plan.centroid = dialog.ChkCentroidCoordinates.value == 1;
    plan.vertices = dialog.chkPointsCoordinates.value == 1;
    plan.countsColumns = settings.countsColumns;
    plan.nullIdentifierFails = settings.nullIdentifierFails;
    // The count of columns ahead of the chosen fields. Area, perimeter and a centroid with
    // longitude and latitude give 1 + 1 + 1 + 4 = 7, the largest value possible, so the narrowing
    // to 16 bits below loses nothing.
    int32_t before = 1 + (plan.area ? 1 : 0) + (plan.perimeter ? 1 : 0);
    const ExtraMeasures extra = ExtraMeasuresFor(dialog);
    plan.ellipsoidal = extra.ellipsoidal;
    plan.centroidLonLat = extra.centroidLonLat;
    plan.vertexIndex = extra.vertexIndex;
    if (plan.centroid && (settings.centroidColumnsOnEveryKind || plan.kind == LayerKind::Polygon)) {
        before += plan.centroidLonLat ? 4 : 2;
    }
    plan.columnsBeforeFields = static_cast<int16_t>(before);

    IFeatureLayer& layer = Required(dialog.CurrentLayer);
    plan.layerName = layer.Name();
    const auto featureClass = layer.FeatureClass();
    const auto fields = Required(featureClass).Fields();
    // An index of -1 is kept here and raises in ReadFeature. Required also checks fields for the
    // loop below, which dereferences it directly.
    plan.identifier = {dialog.CboIdentifierField.text,
                       FieldIndexOf(Required(fields), dialog.CboIdentifierField.text)};
    std::unordered_map<std::string, int32_t> entriesBefore;
    for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
        const std::string& text = dialog.LstFields.List(i);
        // Counted for unselected entries too, since the position among equal texts decides the
        // field. If two entries read the same and only the second is selected, it gets 1 and so
        // finds the second such field.
        const int32_t sameTextBefore = entriesBefore[text]++;
        if (dialog.LstFields.Selected(i)) {
            plan.fields.push_back({text, ListedFieldIndexOf(*fields, text, sameTextBefore)});
        }
    }

    if (const auto& map = gFocusMap()) {
        plan.focusMapSet = true;
        plan.mapReference = map->SpatialReference();
    }
    if (plan.ellipsoidal || plan.centroidLonLat) {
        const auto& create = Platform().createEllipsoidalMeasures;
        if (!create) {
            Raise(errors::kObjectNotSet, identity::kLibraryTitle,
                  "Ellipsoidal measures are not available here.");
        }
        // Must follow the focus map step, because the measures are made for the map's reference.
        // ReadFeature uses plan.ellipsoid unchecked whenever either flag is set.
        plan.ellipsoid = create(plan.mapReference);
    }
    plan.settings = Platform().regionalSettings;
    plan.threads = std::max(1, Platform().exportThreads);
    // Ranges are taken from the feature class, which does not know the layer's selection, so they
    // are asked for only when all features are exported. The pointer stays null if the class does
    // not offer them.
    if (plan.threads > 1 && dialog.OptAllFeatures.value) {
        plan.ranges = QueryInterface<IFeatureRanges>(featureClass);
    }
    return plan;
}

// Puts its results into the record and leaves the plan unchanged. A measure that was not asked
// for, or does not fit the layer kind, is not written, so whoever reads the record must go by the
// plan.
void ReadFeature(IFeature& feature, const ExportPlan& plan, FeatureRecord& record) {
    // Cleared before anything can fail, so that after an error the flags describe this feature and
    // not the one before. Each is set only once its step has succeeded.
    record.identifierRead = false;
    record.shapePrepared = false;
    record.fieldsRead = 0;
    record.verticesOutsideAreaOfUse = 0;
    if (plan.identifier.index < 0) {
        RaiseFieldNotFound(plan, plan.identifier.text);
    }
    feature.ValueInto(plan.identifier.index, record.identifier);
    record.identifierRead = true;
    if (plan.nullIdentifierFails && IsNull(record.identifier)) {
        Raise(errors::kInvalidUseOfNull, identity::kLibraryTitle, errors::kInvalidUseOfNullText);
    }

    PrepareShape(feature, plan, record);
    record.shapePrepared = true;
    const FeatureRecord::ShapeViews& views = record.views;
    // Asked after the projection, since the count concerns the projected vertices. Shapes without
    // this interface leave the count at zero.
    if (IProjectionAdvice* advice = OptionalShapeView(
            record, &FeatureRecord::ShapeViews::adviceAsked, &FeatureRecord::ShapeViews::advice)) {
        record.verticesOutsideAreaOfUse = advice->VerticesOutsideAreaOfUse();
    }
    if (plan.area && plan.kind == LayerKind::Polygon) {
        record.area = plan.ellipsoidal ? plan.ellipsoid->Area(*record.shape) : views.area->Area();
    }
    if (plan.perimeter && plan.kind != LayerKind::Point) {
        record.perimeter =
            plan.ellipsoidal ? plan.ellipsoid->Length(*record.shape) : views.curve->Length();
    }
    if (plan.centroid && plan.kind == LayerKind::Polygon) {
        // The centroid is taken from the projected shape, so its longitude and latitude have to be
        // derived from map coordinates.
        record.centroid = views.area->CentroidXY();
        if (plan.centroidLonLat) {
            record.centroidLonLat = plan.ellipsoid->LonLat(record.centroid);
        }
    }

    // Resizing keeps old values in place; fieldsRead tells which of them belong to this feature.
    record.fields.resize(plan.fields.size());
    int16_t columns = plan.columnsBeforeFields;
    for (const PlannedField& field : plan.fields) {
        if (plan.countsColumns) {
            // Counted before the lookup check, so passing the limit is raised ahead of a missing
            // field. Starting from 7, the 32760th field brings the count to 32767 and the next one
            // exceeds it.
            columns = AddInt16(columns, 1);
        }
        if (field.index < 0) {
            RaiseFieldNotFound(plan, field.text);
        }
        feature.ValueInto(field.index, record.fields[record.fieldsRead]);
        // Raised after the read, so a field that fails is not counted as read.
        ++record.fieldsRead;
    }

    // Cleared even when no vertices are wanted, and needed before AppendPoints, which adds to what
    // is there.
    record.vertices.clear();
    if (plan.vertices) {
        if (record.singlePoint) {
            IPoint& p = *views.point;
            record.vertices.push_back(PointZM{p.X(), p.Y(), p.Z(), p.M()});
        } else {
            views.vertices->AppendPoints(record.vertices);
        }
        if (plan.vertexIndex) {
            PlaceVertices(record);
        }
    }
}

void RunEnded(bool written) {
    if (const auto& notices = Platform().runNotices) {
        notices->RunEnded(written);
    }
}

// The caught error is fetched first, while the catch block is still active. The file is discarded
// and the pointer reset before the error is reported. A writer without a text output passes null.
void ErrorRoute(const std::string& writerName, ITextOutput* output) {
    const Error error = CaughtError();
    if (output != nullptr && output->IsOpen()) {
        // Closing would put the unfinished file in the target's place.
        output->Discard();
    }
    RunEnded(false);
    Screen().SetMousePointer(pointer::kDefault);
    ReportError(true, writerName + " " + FormatErrorLine(0), error.Number(), error.Source(),
                error.Description(), kReportModeRecorder, 0, 0, 0, 0);
}

} // namespace tarnwick
