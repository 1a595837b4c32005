#pragma once
// The feature class of one vector layer: its shape kind, its fields, and streaming searches over
// its features through QGIS's feature requests.

#include "platform/IFeatureClass.h"
#include "platform/qgis/QgisFeatureCursor.h"
#include "platform/qgis/QgisLayerInfo.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <qgsvectorlayer.h>
#include <string>
#include <vector>

namespace tarnwick::qgis {

class QgisFeatureClass final : public IFeatureClass {
public:
    // The layer's name, kind, fields and reference as they are now. Raises kProjectionError for
    // a layer reference PROJ does not understand.
    explicit QgisFeatureClass(QgsVectorLayer& layer);

    int32_t ShapeType() override { return info_->shapeType; }
    std::shared_ptr<IFields> Fields() override { return info_->fields; }
    // The filter's where clause is a QGIS expression; recycling is ignored. Cursors are
    // independent of each other. Raises kMapDataError when the layer has left the project or
    // QGIS cannot parse the filter.
    std::shared_ptr<IFeatureCursor> Search(const IQueryFilter* filter, bool recycling) override;
    // QGIS's count for no filter (-1 when the provider does not know it), else a count of the
    // features that pass.
    int64_t FeatureCount(const IQueryFilter* filter) override;

    // The features of those ids that pass the where clause, in the order of their ids.
    std::shared_ptr<QgisFeatureCursor> SearchIds(std::vector<QgsFeatureId> ids,
                                                 const std::string& where);

    const QgisLayerInfo& Info() const { return *info_; }
    // Whether the class was made of that layer as it is now: same name, kind, fields and
    // reference.
    bool Describes(const QgsVectorLayer& layer) const;

private:
    QgsVectorLayer& Layer();

    QPointer<QgsVectorLayer> layer_;
    std::shared_ptr<const QgisLayerInfo> info_;
    // What the class was made of.
    QgsWkbTypes::Type wkbType_;
    QgsFields qgsFields_;
    QgsCoordinateReferenceSystem crs_;
};

} // namespace tarnwick::qgis
