#pragma once
// One feature read from a vector layer, with the values and the geometry it was read with. The
// shape is made anew at each call.

#include "platform/IFeatureCursor.h"
#include "platform/qgis/QgisLayerInfo.h"

#include <memory>
#include <qgsfeature.h>

namespace tarnwick::qgis {

class QgisFeature final : public IFeature {
public:
    QgisFeature(std::shared_ptr<const QgisLayerInfo> info, QgsFeature feature)
        : info_(std::move(info)), feature_(std::move(feature)) {}

    std::shared_ptr<IFields> Fields() override { return info_->fields; }
    // The object ID is the feature id as int64_t; date-times keep the date and time as stored,
    // without fractions of a second or time zone; nulls are Null; binary values are hexadecimal
    // text and other types QGIS's text for them. An index that names no field raises
    // kSubscriptOutOfRange naming the layer.
    FieldValue Value(int32_t index) override;
    // In the layer's spatial reference. Raises kMapDataError for a geometry the map has no
    // shape for.
    std::shared_ptr<IGeometry> Shape() override;

    QgsFeatureId Id() const { return feature_.id(); }

private:
    std::string Describe() const;

    std::shared_ptr<const QgisLayerInfo> info_;
    QgsFeature feature_;
};

} // namespace tarnwick::qgis
