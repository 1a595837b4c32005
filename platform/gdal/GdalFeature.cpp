/*
 * Turns one OGR feature into the map's field values and shapes. Values are read from OGR's raw
 * storage by the kind that the shared layer info gives each index, and shapes are built from the
 * feature's geometry field. A cursor's object can be refilled with the next feature of its layer
 * instead of being made anew. ShapeInto may give up a large geometry, and until the next Refill
 * both shape calls then raise.
 */
#include "platform/gdal/GdalFeature.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalShape.h"

#include <ogr_feature.h>

namespace tarnwick::gdal {

// Frees the feature inside GDAL, whose heap may not be the caller's on Windows.
void OgrFeatureDeleter::operator()(OGRFeature* feature) const {
    OGRFeature::DestroyFeature(feature);
}

// Members are destroyed in reverse order of declaration, so feature_ goes before the dataset_ it
// depends on.
GdalFeature::GdalFeature(std::shared_ptr<const GdalLayerInfo> info, DatasetPtr dataset,
                         OgrFeaturePtr feature)
    : info_(std::move(info)), dataset_(std::move(dataset)), feature_(std::move(feature)) {}

// info_ stays as it was, so the new feature must come from the same layer; RefillableWith tests
// that.
void GdalFeature::Refill(OgrFeaturePtr feature, const DatasetPtr& dataset) {
    geometryLetGo_ = false;
    // The old feature refers to its handle's layer definition: gone before the handle may be.
    feature_.reset();
    if (dataset_ != dataset) {
        dataset_ = dataset;
    }
    feature_ = std::move(feature);
}

int64_t GdalFeature::Fid() const {
    return feature_->GetFID();
}

std::string GdalFeature::Describe() const {
    return "feature " + std::to_string(Fid()) + " of " + info_->Describe();
}

FieldValue GdalFeature::Value(int32_t index) {
    FieldValue value;
    ValueInto(index, value);
    return value;
}

void GdalFeature::ValueInto(int32_t index, FieldValue& out) {
    const auto& kinds = info_->fields->Kinds();
    if (index < 0 || static_cast<size_t>(index) >= kinds.size()) {
        Raise(errors::kSubscriptOutOfRange, kGdalSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": field " + std::to_string(index) +
                  " of " + info_->Describe() + ", which has " + std::to_string(kinds.size()) +
                  " fields");
    }
    const ValueKind kind = kinds[static_cast<size_t>(index)];
    if (kind == ValueKind::ObjectId) {
        out = static_cast<int64_t>(feature_->GetFID());
        return;
    }
    // The object ID takes the place before OGR's own fields: index 3 is OGR field 2.
    const int field = index - 1;
    // Must come before the raw read: OGR marks unset and null inside the same union that holds the
    // value.
    if (!feature_->IsFieldSetAndNotNullUnsafe(field)) {
        out = Null{};
        return;
    }
    const OGRField& raw = *feature_->GetRawFieldRef(field);
    switch (kind) {
    case ValueKind::Int16:
        out = static_cast<int16_t>(raw.Integer);
        return;
    case ValueKind::Int32:
        out = static_cast<int32_t>(raw.Integer);
        return;
    case ValueKind::Int64:
        out = static_cast<int64_t>(raw.Integer64);
        return;
    case ValueKind::Float:
        out = static_cast<float>(raw.Real);
        return;
    case ValueKind::Double:
        out = raw.Real;
        return;
    case ValueKind::Text:
        AssignText(out, raw.String);
        return;
    case ValueKind::Date:
        // The cast cuts the seconds, so 59.9 gives 59 and never rolls into the next minute.
        out = Date{raw.Date.Year, raw.Date.Month,  raw.Date.Day,
                   raw.Date.Hour, raw.Date.Minute, static_cast<int32_t>(raw.Date.Second)};
        return;
    case ValueKind::Other:
    case ValueKind::ObjectId:
        break;
    }
    // Keeps whatever GDAL reports during the conversion off standard error; the text is used
    // regardless.
    GdalErrorCollector errors;
    AssignText(out, feature_->GetFieldAsString(field));
}

// Without this check, a geometry already let go would look like a feature that has none.
void GdalFeature::CheckGeometryKept() const {
    if (geometryLetGo_) {
        Raise(errors::kMapDataError, kGdalSource,
              "The shape of " + Describe() +
                  " was given already, and its geometry let go to save memory");
    }
}

std::shared_ptr<IGeometry> GdalFeature::Shape() {
    CheckGeometryKept();
    return ShapeFromOgr(feature_->GetGeomFieldRef(info_->geometryField), info_->shapeType,
                        info_->spatialReference, [this] { return Describe(); });
}

bool GdalFeature::ShapeInto(std::shared_ptr<IGeometry>& slot) {
    CheckGeometryKept();
    // Stays 0 unless the call below reports a count, and then the geometry is kept.
    size_t vertices = 0;
    const bool refilled = ShapeFromOgrInto(
        slot, feature_->GetGeomFieldRef(info_->geometryField), info_->shapeType,
        info_->spatialReference, [this] { return Describe(); }, &vertices);
    // The shape holds every vertex now: GDAL's copy of a shape of millions of vertices would
    // stay beside it until the next feature is read.
    if (vertices >= kVerticesLetGo) {
        // StealGeometry hands over ownership, so the delete is ours; from 262144 vertices on.
        delete feature_->StealGeometry(info_->geometryField);
        geometryLetGo_ = true;
    }
    return refilled;
}

} // namespace tarnwick::gdal
