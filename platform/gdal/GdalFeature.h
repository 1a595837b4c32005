#pragma once
// One feature read from an OGR layer. Values come straight from OGR's field storage; the shape is
// made anew at each call, or filled again in the caller's slot.

#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalLayerInfo.h"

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
    // Raises kMapDataError for a geometry the map has no shape for.
    std::shared_ptr<IGeometry> Shape() override;
    bool ShapeInto(std::shared_ptr<IGeometry>& slot) override;

    int64_t Fid() const;

    // Whether Refill may take a feature of the layer: when no one else holds this one.
    bool RefillableWith(const GdalLayerInfo& info) const { return info_.get() == &info; }
    // This object becomes the next feature read from the layer, on that dataset handle.
    void Refill(OgrFeaturePtr feature, const DatasetPtr& dataset);

private:
    std::string Describe() const;

    std::shared_ptr<const GdalLayerInfo> info_;
    DatasetPtr dataset_;
    OgrFeaturePtr feature_;
};

} // namespace tarnwick::gdal
