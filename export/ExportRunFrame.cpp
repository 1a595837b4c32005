/*
 * Carries an export from the user's request to records a writer can put out, and ends the run when
 * it fails. The target is settled first; PlanLayout then fixes the columns, and ResolveLayerPlan
 * adds what needs the layer itself. ReadFeature fills one FeatureRecord from a feature by that
 * plan, which it only reads, and FeatureDone follows each feature put out with notices, progress
 * and the check for cancelling. A record is meant to be used again from feature to feature, so its
 * shape, cast views and buffers carry over and are reset only where a stale value would mislead.
 * Failures are raised as numbered errors, which ErrorRoute reports after abandoning the unfinished
 * file.
 */
#include "export/ExportRunFrame.h"

#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "errors/CaughtError.h"
#include "errors/ErrorHandling.h"
#include "export/ExportFormats.h"
#include "export/ExportResult.h"
#include "export/ValueText.h"
#include "export/WriterStage.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IMap.h"
#include "platform/Int16.h"
#include "platform/Platform.h"
#include "platform/QuotedName.h"

#include <algorithm>
#include <unordered_map>

namespace tarnwick {

namespace {

// Turns an empty pointer into the object-not-set error instead of a null dereference. The
// reference it gives owns nothing, so the caller must keep a shared_ptr to the object for as long
// as the reference is used.
template <class T> T& Required(const std::shared_ptr<T>& object) {
    if (!object) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return *object;
}

// Two failures are kept apart: no object at all raises object-not-set, while an object that does
// not offer T raises a type mismatch.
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

// Settles where the export goes without writing anything. An empty result comes with the refusal
// filled in; otherwise the refusal is left untouched, and the target carries whether a file stood
// there when it was looked up.
std::optional<SaveTarget> PromptSaveTarget(const TargetRequest& request, const ExportFormat& format,
                                           Refusal& refusal) {
    std::string target = request.path;
    if (target.empty()) {
        ICommonDialog& saveDialog = Required(request.saveAs);
        // Cleared before showing, because an empty name afterwards is the only sign that no file
        // was chosen; a name left from an earlier showing would pass for an answer.
        saveDialog.SetFileName("");
        saveDialog.SetDefaultExt(format.defaultExt);
        saveDialog.SetFilter(format.filter);
        saveDialog.SetDialogTitle(kSaveDialogTitle);
        saveDialog.ShowSave();
        target = saveDialog.FileName();
        if (target.empty()) {
            refusal = Refusal{Refusal::Reason::SaveAsCancelled};
            return std::nullopt;
        }
    }
    const bool exists = FileExists(target);
    if (exists) {
        switch (request.whenExists) {
        case WhenTargetExists::Ask:
            // Anything but Yes counts as declining, and the path goes into the refusal so that the
            // host can name the file.
            if (MessageBox().MsgBox(
                    "The file '" + target + "' already exists, \r\ndo you want to overwrite it?",
                    msgbox::kYesNo | msgbox::kDefaultButton1, kSaveDialogTitle) != msgbox::kYes) {
                refusal = Refusal{Refusal::Reason::OverwriteDeclined, target};
                return std::nullopt;
            }
            break;
        case WhenTargetExists::Refuse:
            refusal = Refusal{Refusal::Reason::TargetExists, target};
            return std::nullopt;
        case WhenTargetExists::Replace:
            break;
        }
    }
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

// Here featuresDone counts within the layer, while the sink and the screen are given the whole
// export's count: with 100 features in earlier layers, the 5th of this one is told as 105. Without
// a RunProgress the count goes to the screen unshifted and there is no cancel flag to look at.
void FeatureDone(const ExportPlan& plan, const FieldValue& identifier,
                 int64_t verticesOutsideAreaOfUse, int64_t featuresDone) {
    const auto& notices = Platform().runNotices;
    // The identifier's text and the reference's name are made only when vertices fell outside and
    // someone is there to be told, which spares the usual feature that work.
    if (verticesOutsideAreaOfUse > 0 && (notices || plan.progress)) {
        const std::string feature = ValueText(identifier, plan.settings);
        const std::string reference = plan.mapReference ? plan.mapReference->Name() : "";
        if (notices) {
            notices->VerticesOutsideAreaOfUse(plan.layerName, feature, verticesOutsideAreaOfUse,
                                              reference);
        }
        if (plan.progress) {
            plan.progress->outsideAreaOfUse.Add(plan.layerName, feature, verticesOutsideAreaOfUse,
                                                reference);
        }
    }
    RunProgress* progress = plan.progress;
    if (progress == nullptr) {
        Progress(featuresDone);
        return;
    }
    // Stored before the cancel check below can throw, so the layer's figure includes the feature
    // that was just put out.
    progress->done = featuresDone;
    const int64_t done = progress->before + featuresDone;
    if (progress->sink != nullptr) {
        progress->sink->FeaturesDone(done);
    } else {
        Progress(done);
    }
    // Relaxed order is enough, since the flag stands alone and no other data is published through
    // it. Checking last means a cancel takes effect between features, not in the middle of one.
    if (progress->cancel != nullptr && progress->cancel->load(std::memory_order_relaxed)) {
        throw ExportCancelled{};
    }
}

std::shared_ptr<IFeatureCursor> OpenFeatureSource(const LayerRequest& layer) {
    // Held, not borrowed: a map model may make the feature class anew at each asking.
    const auto featureClassHeld = Required(layer.layer).FeatureClass();
    IFeatureClass& featureClass = Required(featureClassHeld);
    QueryFilter filter;
    filter.SetWhereClause("");
    switch (layer.features) {
    case FeatureChoice::All:
        return featureClass.Search(&filter, false);
    case FeatureChoice::Selected: {
        auto selection = RequiredView<IFeatureSelection>(layer.layer);
        auto cursor = Required(selection->SelectionSet()).Search(&filter, false);
        // The selection's search gives a cursor that must be asked for its feature view; one
        // without that view is a type mismatch, not an empty source.
        auto featureCursor = QueryInterface<IFeatureCursor>(cursor);
        if (!featureCursor) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        return featureCursor;
    }
    case FeatureChoice::NotChosen:
        break;
    }
    Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
}

// Counts without opening a cursor. Both NotChosen and a count that raises an Error give -1, so a
// missing layer does not end the export here but is left for OpenFeatureSource to raise.
int64_t FeatureSourceCount(const LayerRequest& layer) {
    try {
        QueryFilter filter;
        filter.SetWhereClause("");
        switch (layer.features) {
        case FeatureChoice::All: {
            const auto featureClass = Required(layer.layer).FeatureClass();
            return Required(featureClass).FeatureCount(&filter);
        }
        case FeatureChoice::Selected: {
            auto selection = RequiredView<IFeatureSelection>(layer.layer);
            return Required(selection->SelectionSet()).Count();
        }
        case FeatureChoice::NotChosen:
            break;
        }
    } catch (const Error&) {
        // A count that fails tells nothing; the caller says what it knows without it.
    }
    return -1;
}

namespace {

const std::shared_ptr<ISpatialReference>& MapReference(const ExportPlan& plan) {
    // No map and a map without a reference are different cases: the first raises here, when the
    // first shape is to be projected, while the second passes an empty reference on to Project.
    if (!plan.focusMapSet) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return plan.mapReference;
}

// The view of the record's shape as T, taken once for each shape object.
template <class T>
T* RequiredShapeView(FeatureRecord& record, T* FeatureRecord::ShapeViews::*view) {
    // Bound to the slot in the record, so the cast below is remembered for later features that
    // refill the same shape object. Null means not taken yet; a failed cast is therefore tried,
    // and raised, again at the next call.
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
    // The views are bare pointers into the shape, so they may outlive a feature only when the very
    // same object was refilled. The address alone would not prove that, as a new shape can be
    // allocated where the old one stood; hence both conditions below.
    const bool sameObject = feature.ShapeInto(record.shape);
    IGeometry& shape = Required(record.shape);
    if (!sameObject || record.views.of != &shape) {
        record.views = Views{};
        record.views.of = &shape;
    }
    // Reset for each feature, since a layer of kind Point may hold single points and multipoints
    // alike and the record still has the last one's answer.
    record.singlePoint = false;
    switch (plan.kind) {
    case LayerKind::Point:
        if (shape.GeometryType() == geometry_type::kPoint) {
            record.singlePoint = true;
            RequiredShapeView(record, &Views::point)->Project(MapReference(plan));
        } else {
            RequiredShapeView(record, &Views::multipoint)->Project(MapReference(plan));
            // Taken here even when no vertices are asked for, so that a shape without this view
            // fails while PrepareShape can still name the feature. ReadFeature relies on it and
            // uses the view without a null check.
            RequiredShapeView(record, &Views::vertices);
        }
        break;
    case LayerKind::Polyline:
    case LayerKind::Polygon:
        RequiredShapeView(record, &Views::curve)->Project(MapReference(plan));
        if (plan.kind == LayerKind::Polygon) {
            // Required for every polygon, whether or not a measure was asked for; ReadFeature
            // dereferences it for the area and the centroid.
            RequiredShapeView(record, &Views::area);
        }
        RequiredShapeView(record, &Views::vertices);
        break;
    }
}

// The record's identifier must have been read already, as it goes into the message.
void PrepareShape(IFeature& feature, const ExportPlan& plan, FeatureRecord& record) {
    try {
        ProjectShape(feature, plan, record);
    } catch (const Error& error) {
        // Only these two concern the shape itself and get the feature's name added, with number
        // and source kept. Others, such as the object-not-set error for a missing map, pass
        // through unchanged.
        if (error.Number() != errors::kProjectionError && error.Number() != errors::kTypeMismatch) {
            throw;
        }
        // The shape does not know whose it is; the user knows the feature by its identifier.
        Raise(error.Number(), error.Source(),
              "Feature with ID '" + ValueText(record.identifier, plan.settings) + "' of layer " +
                  QuotedName(plan.layerName) + ": " + error.Description());
    }
}

// A view the shape may or may not have, asked for once for each shape object.
template <class T>
T* OptionalShapeView(FeatureRecord& record, bool FeatureRecord::ShapeViews::*asked,
                     T* FeatureRecord::ShapeViews::*view) {
    // The separate flag is needed because null is a valid answer here: it tells "asked, and not
    // offered" from "not asked yet", so a failing cast is not repeated for each feature.
    if (!(record.views.*asked)) {
        record.views.*asked = true;
        record.views.*view = dynamic_cast<T*>(record.shape.get());
    }
    return record.views.*view;
}

// Part, ring and number of each vertex: a single point is vertex 0 of ring 0 of part 0, each
// point of a multipoint a part of its own, each path of a polyline a part with ring 0.
void PlaceVertices(FeatureRecord& record) {
    // Sized to the vertices, so the two vectors run in step; call this only once record.vertices
    // is filled.
    record.places.assign(record.vertices.size(), FeatureRecord::Place{});
    if (record.singlePoint) {
        return;
    }
    IShapeParts* parts = OptionalShapeView(record, &FeatureRecord::ShapeViews::partsAsked,
                                           &FeatureRecord::ShapeViews::parts);
    const std::vector<int32_t> none;
    const std::vector<int32_t>& ringStarts = parts ? parts->RingStarts() : none;
    const std::vector<int32_t>& partStarts = parts ? parts->PartStarts() : none;
    // Without ring starts, as for a multipoint, the vertex's position becomes its part, and ring
    // and number stay at their defaults.
    if (ringStarts.empty()) {
        for (size_t v = 0; v < record.places.size(); ++v) {
            record.places[v].part = static_cast<int32_t>(v);
        }
        return;
    }
    // ringStarts holds vertex positions, partStarts holds ring positions. With ringStarts {0, 5,
    // 9} and partStarts {0, 2}, vertices 0 to 4 are part 0 ring 0, vertices 5 to 8 are part 0 ring
    // 1, and vertex 9 enters the third ring, which opens part 1 as its ring 0 with number 0.
    size_t ring = 0;
    size_t part = 0;
    int32_t ringInPart = 0;
    int32_t vertexInRing = 0;
    for (size_t v = 0; v < record.places.size(); ++v) {
        // A loop rather than a single test, so that empty rings are stepped over: with starts {0,
        // 4, 4}, vertex 4 moves two rings on at once. Both lists must be in ascending order.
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
          "The layer " + QuotedName(plan.layerName) + " has no field named " + QuotedName(text) +
              ".");
}

} // namespace

int32_t FieldIndexOf(IFields& fields, const std::string& text) {
    int32_t index = fields.FindField(text);
    if (index < 0) {
        // The lists show alias names; find the field by its alias when no name matches.
        const int32_t count = fields.FieldCount();
        // Reached only when FindField found nothing, so a field's name wins even over an earlier
        // field's alias. The first exact match is taken, and fields of every type are looked at,
        // not just the listed ones.
        for (int32_t i = 0; i < count && index < 0; ++i) {
            if (fields.Field(i)->AliasName() == text) {
                index = i;
            }
        }
    }
    return index;
}

// With nothing before it, an entry goes straight to FieldIndexOf. Otherwise, for two listed fields
// with the same alias at 3 and 7 and entriesBefore 1, field 3 raises seen from 0 to 1 and field 7
// is returned.
int32_t ListedFieldIndexOf(IFields& fields, const std::string& text, int32_t entriesBefore) {
    if (entriesBefore > 0) {
        // The list shows the listed fields' alias names in field order, so fields of one name
        // (two DBF columns without a name, say) are entries of one text: the n-th is the n-th.
        int32_t seen = 0;
        for (int32_t i = 0; i < fields.FieldCount(); ++i) {
            auto field = fields.Field(i);
            // The count stands last in the condition so that it advances only for listed fields of
            // this alias. The type test must stay the same as in ListFields, or the positions
            // counted there and here would no longer agree.
            if (field->Type() <= field_type::kOID && field->AliasName() == text &&
                seen++ == entriesBefore) {
                return i;
            }
        }
    }
    return FieldIndexOf(fields, text);
}

ExtraMeasures ExtraMeasuresFor(const ExportRequest& request) {
    // The ellipsoidal choice passes through as asked: it changes how area and length are measured
    // and adds no column of its own.
    ExtraMeasures extra = request.extra;
    extra.centroidLonLat = extra.centroidLonLat && request.measures.centroid;
    extra.vertexIndex = extra.vertexIndex && request.measures.vertices;
    return extra;
}

namespace {

// The layer's field list as the dialog shows it: the alias of each field of a listed type.
struct ListedField {
    std::string text;
    // Position among all the layer's fields, not in this list; fields of unlisted types leave gaps
    // between the two.
    int32_t index;
    int32_t sameTextBefore;
};

std::vector<ListedField> ListFields(IFields& fields) {
    std::vector<ListedField> listed;
    std::unordered_map<std::string, int32_t> seen;
    const int32_t count = fields.FieldCount();
    for (int32_t i = 0; i < count; ++i) {
        auto field = fields.Field(i);
        if (field->Type() <= field_type::kOID) {
            std::string alias = field->AliasName();
            // The map's counter starts at 0 and is read before it is raised, so the aliases A, B,
            // A get 0, 0, 1. This must come before the push below, which moves the alias away.
            const int32_t before = seen[alias]++;
            listed.push_back({std::move(alias), i, before});
        }
    }
    return listed;
}

// The entry a user's name stands for: the first of that text, else the one of the field of
// that name.
const ListedField* EntryNamed(const std::vector<ListedField>& listed, IFields& fields,
                              const std::string& name) {
    for (const ListedField& entry : listed) {
        if (entry.text == name) {
            return &entry;
        }
    }
    // A field that exists but is of an unlisted type has an index here yet matches no entry, so
    // its name counts as unknown. The pointer returned points into the list and holds only while
    // that list is unchanged.
    const int32_t index = fields.FindField(name);
    for (const ListedField& entry : listed) {
        if (index >= 0 && entry.index == index) {
            return &entry;
        }
    }
    return nullptr;
}

PlannedField Planned(const ListedField& entry) {
    return {entry.text, entry.index, entry.sameTextBefore};
}

// The user's names resolved into the layer's field list: the identifier, then the fields, in
// the list's order.
void NameFields(ExportPlan& plan, const LayerRequest& layer, std::optional<Refusal>& refusal) {
    // Naming fields needs the layer during the layout, so a missing layer raises here already,
    // unlike with ListEntries, where PlanLayout does not touch the layer object.
    IFeatureLayer& featureLayer = Required(layer.layer);
    const auto featureClass = featureLayer.FeatureClass();
    const auto fields = Required(featureClass).Fields();
    const std::vector<ListedField> listed = ListFields(Required(fields));
    auto refuse = [&](Refusal::Reason reason, const std::string& name) {
        Refusal refused{reason, name, featureLayer.Name(), {}};
        for (const ListedField& entry : listed) {
            refused.listedFields.push_back(entry.text);
        }
        refusal = std::move(refused);
    };
    // Tells ResolveLayerPlan to keep the indices found here instead of looking the texts up again,
    // which could land on another field with the same alias.
    plan.indicesResolved = true;
    // With no listed field the identifier keeps index -1, and ReadFeature raises field-not-found
    // at the first feature.
    if (!layer.identifier) {
        plan.identifier = listed.empty() ? PlannedField{} : Planned(listed.front());
    } else if (const ListedField* entry = EntryNamed(listed, *fields, *layer.identifier)) {
        plan.identifier = Planned(*entry);
    } else {
        refuse(Refusal::Reason::UnknownIdentifier, *layer.identifier);
        return;
    }
    // One flag for each list entry, so a field named twice, or by both its name and its alias,
    // comes out once. With allFields the flags start set, yet the names given are still checked
    // and an unknown one still refuses.
    std::vector<bool> chosen(listed.size(), layer.allFields);
    for (const FieldChoice& field : layer.fields) {
        const ListedField* entry = EntryNamed(listed, *fields, field.text);
        if (entry == nullptr) {
            refuse(Refusal::Reason::UnknownField, field.text);
            return;
        }
        // The pointer's distance from the start is the entry's place in the list; entry->index
        // would be wrong here, as it counts unlisted fields too.
        chosen[static_cast<size_t>(entry - listed.data())] = true;
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (chosen[i]) {
            plan.fields.push_back(Planned(listed[i]));
        }
    }
}

} // namespace

ExportPlan PlanLayout(const ExportRequest& request, const LayerRequest& layer,
                      const PlanSettings& settings, std::optional<Refusal>& refusal) {
    ExportPlan plan;
    plan.kind = layer.kind;
    plan.area = request.measures.area;
    plan.perimeter = request.measures.perimeter;
    plan.centroid = request.measures.centroid;
    plan.vertices = request.measures.vertices;
    plan.countsColumns = settings.countsColumns;
    plan.nullIdentifierFails = settings.nullIdentifierFails;
    // The leading 1 is the identifier's column. A polygon layer with area, perimeter and a
    // centroid with longitude and latitude gives 1 + 1 + 1 + 4 = 7, the largest value possible, so
    // the narrowing to 16 bits below loses nothing.
    int32_t before = 1 + (plan.area ? 1 : 0) + (plan.perimeter ? 1 : 0);
    const ExtraMeasures extra = ExtraMeasuresFor(request);
    plan.ellipsoidal = extra.ellipsoidal;
    plan.centroidLonLat = extra.centroidLonLat;
    plan.vertexIndex = extra.vertexIndex;
    if (plan.centroid && (settings.centroidColumnsOnEveryKind || plan.kind == LayerKind::Polygon)) {
        before += plan.centroidLonLat ? 4 : 2;
    }
    plan.columnsBeforeFields = static_cast<int16_t>(before);
    plan.sheetName = layer.sheetName;
    plan.settings = Platform().regionalSettings;
    // Zero or a negative number of threads means one.
    plan.threads = std::max(1, request.threads);

    if (layer.naming == FieldNaming::FieldNames) {
        NameFields(plan, layer, refusal);
        return plan;
    }
    plan.identifier = {layer.identifier.value_or(""), -1, 0};
    for (const FieldChoice& field : layer.fields) {
        plan.fields.push_back({field.text, -1, field.sameTextBefore});
    }
    return plan;
}

void ResolveLayerPlan(ExportPlan& plan, const ExportRequest& request, const LayerRequest& layer) {
    IFeatureLayer& featureLayer = Required(layer.layer);
    plan.layerName = featureLayer.Name();
    const auto featureClass = featureLayer.FeatureClass();
    if (!plan.indicesResolved) {
        const auto fields = Required(featureClass).Fields();
        // A text that names no field is not an error yet: the index stays -1 and ReadFeature
        // raises when it comes to that field.
        plan.identifier.index = FieldIndexOf(Required(fields), plan.identifier.text);
        for (PlannedField& field : plan.fields) {
            field.index = ListedFieldIndexOf(*fields, field.text, field.sameTextBefore);
        }
        plan.indicesResolved = true;
    }

    if (request.map) {
        plan.focusMapSet = true;
        plan.mapReference = request.map->SpatialReference();
    }
    if (plan.ellipsoidal || plan.centroidLonLat) {
        const auto& create = Platform().createEllipsoidalMeasures;
        if (!create) {
            Raise(errors::kObjectNotSet, identity::kLibraryTitle,
                  "Ellipsoidal measures are not available here.");
        }
        // Made from the map's reference, so this has to come after the reference is set above.
        plan.ellipsoid = create(plan.mapReference);
    }
    // Ranges run over the whole feature class, so a selection goes without them. They also stay
    // empty when the class does not offer the interface, and whoever reads the plan must allow for
    // that.
    if (plan.threads > 1 && layer.features == FeatureChoice::All) {
        plan.ranges = QueryInterface<IFeatureRanges>(featureClass);
    }
}

// The flags and fieldsRead are reset first and advanced as each step succeeds. After an error they
// tell which parts of the record belong to this feature; the rest may still hold the previous
// one's values.
void ReadFeature(IFeature& feature, const ExportPlan& plan, FeatureRecord& record) {
    record.identifierRead = false;
    record.shapePrepared = false;
    record.fieldsRead = 0;
    record.verticesOutsideAreaOfUse = 0;
    if (plan.identifier.index < 0) {
        RaiseFieldNotFound(plan, plan.identifier.text);
    }
    // Read before the shape, because PrepareShape names the feature by it when the projection
    // fails.
    feature.ValueInto(plan.identifier.index, record.identifier);
    record.identifierRead = true;
    if (plan.nullIdentifierFails && IsNull(record.identifier)) {
        Raise(errors::kInvalidUseOfNull, identity::kLibraryTitle, errors::kInvalidUseOfNullText);
    }

    PrepareShape(feature, plan, record);
    record.shapePrepared = true;
    const FeatureRecord::ShapeViews& views = record.views;
    // Asked only after the projection, whose outcome it tells. A shape without this view leaves
    // the count at the 0 set above.
    if (IProjectionAdvice* advice = OptionalShapeView(
            record, &FeatureRecord::ShapeViews::adviceAsked, &FeatureRecord::ShapeViews::advice)) {
        record.verticesOutsideAreaOfUse = advice->VerticesOutsideAreaOfUse();
    }
    // For other layer kinds the record's area is not touched and may be an old value, so a reader
    // must go by the plan's kind; the perimeter and the centroid follow the same rule.
    if (plan.area && plan.kind == LayerKind::Polygon) {
        record.area = plan.ellipsoidal ? plan.ellipsoid->Area(*record.shape) : views.area->Area();
    }
    if (plan.perimeter && plan.kind != LayerKind::Point) {
        record.perimeter =
            plan.ellipsoidal ? plan.ellipsoid->Length(*record.shape) : views.curve->Length();
    }
    if (plan.centroid && plan.kind == LayerKind::Polygon) {
        // Taken from the projected shape, so it is in the map's reference, the same one the
        // ellipsoid was made with to turn it into longitude and latitude.
        record.centroid = views.area->CentroidXY();
        if (plan.centroidLonLat) {
            record.centroidLonLat = plan.ellipsoid->LonLat(record.centroid);
        }
    }

    record.fields.resize(plan.fields.size());
    int16_t columns = plan.columnsBeforeFields;
    for (const PlannedField& field : plan.fields) {
        if (plan.countsColumns) {
            // Counted before the field is looked at, so passing the limit is raised ahead of a
            // missing field. Starting from 7, the 32760th field reaches 32767 and the next one
            // fails.
            columns = AddInt16(columns, 1);
        }
        if (field.index < 0) {
            RaiseFieldNotFound(plan, field.text);
        }
        // fieldsRead is both the slot to fill and the number filled, and it goes up only once the
        // value has arrived.
        feature.ValueInto(field.index, record.fields[record.fieldsRead]);
        ++record.fieldsRead;
    }

    // Cleared even when no vertices are asked for, so none of the previous feature's remain;
    // AppendPoints below adds to what is there.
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

// Takes the error from CaughtError before anything else, as the clean-up and the report all come
// after the failure. The stage may be null when there is no file to abandon. The error is returned
// as well as reported, for callers that put it into their result.
Error ErrorRoute(const std::string& writerName, WriterStage* stage) {
    const Error error = CaughtError();
    if (stage != nullptr) {
        // Closing would put the unfinished file in the target's place.
        stage->Abandon();
    }
    RunEnded(false);
    // Put back before the report, so that the hourglass does not stay on while the error is shown.
    Screen().SetMousePointer(pointer::kDefault);
    ReportError(true, writerName + " " + FormatErrorLine(0), error.Number(), error.Source(),
                error.Description(), kReportModeRecorder, 0, 0, 0, 0);
    return error;
}

} // namespace tarnwick
