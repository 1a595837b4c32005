#pragma once
// One feature read from an OGR layer. Values come straight from OGR's field storage; the shape is
// made anew at each call, or filled again in the caller's slot.

#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalLayerInfo.h"

#include <cstddef>
#include <memory>

class OGRFeature;

namespace tarnwick::gdal {

struct OgrFeatureDeleter {
    void operator()(OGRFeature* feature) const;
};
using OgrFeaturePtr = std::unique_ptr<OGRFeature, OgrFeatureDeleter>;

class GdalFeature final : public IFeature {
public:
    // The dataset is kept open because OGR's feature refers to the layer's definition.
    GdalFeature(std::shared_ptr<const GdalLayerInfo> info, DatasetPtr dataset,
                OgrFeaturePtr feature);

    std::shared_ptr<IFields> Fields() override { return info_->fields; }
    // The object ID is the FID as int64_t; dates drop fractions of a second and the time zone;
    // unset and null fields are Null; types the dialog does not list give OGR's text. An index
    // that names no field raises kSubscriptOutOfRange naming the layer.
    FieldValue Value(int32_t index) override;
    // The same value, a text assigned into the string `out` holds and a number set in place.
    void ValueInto(int32_t index, FieldValue& out) override;
    // Raises kMapDataError for a geometry the map has no shape for. A shape of many vertices
    // (kVerticesLetGo or more) is given once: GDAL's geometry is let go once the shape holds
    // them, and a second call raises kMapDataError.
    std::shared_ptr<IGeometry> Shape() override;
    bool ShapeInto(std::shared_ptr<IGeometry>& slot) override;
    static constexpr size_t kVerticesLetGo = size_t{1} << 18;

    int64_t Fid() const;

    // Whether Refill may take a feature of the layer: when no one else holds this one.
    bool RefillableWith(const GdalLayerInfo& info) const { return info_.get() == &info; }
    // This object becomes the next feature read from the layer, on that dataset handle.
    void Refill(OgrFeaturePtr feature, const DatasetPtr& dataset);

private:
    std::string Describe() const;
    void CheckGeometryKept() const;

    std::shared_ptr<const GdalLayerInfo> info_;
    DatasetPtr dataset_;
    OgrFeaturePtr feature_;
    bool geometryLetGo_ = false;
};

} // namespace tarnwick::gdal
