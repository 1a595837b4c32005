/*
 * Turns one vector layer into a feature class: the constructor records the layer's name, source,
 * fields and reference once, in a QgisLayerInfo that cursors and features then share. Searches and
 * counts go back to the live layer through Layer(), which raises when it has gone, while
 * Describes() tells whether the record still fits. Reading features is left to QgisFeatureCursor,
 * apart from the filtered count.
 */
#include "platform/qgis/QgisFeatureClass.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureCursor.h"
#include "platform/SecretMask.h"
#include "platform/qgis/QgisShownName.h"
#include "platform/qgis/QgisSource.h"
#include "platform/qgis/QgisSpatialReference.h"
#include "platform/qgis/QgisTypeCodes.h"

namespace tarnwick::qgis {

namespace {

// No filter and a filter with an empty clause both come out as the empty string, which the callers
// take as every feature.
std::string WhereOf(const IQueryFilter* filter) {
    return filter != nullptr ? filter->WhereClause() : std::string();
}

} // namespace

QgisFeatureClass::QgisFeatureClass(QgsVectorLayer& layer)
    : layer_(&layer), wkbType_(layer.wkbType()), qgsFields_(layer.fields()), crs_(layer.crs()) {
    auto info = std::make_shared<QgisLayerInfo>();
    info->layerName = ShownName(layer.name());
    // The public source hides only what QGIS knows to be a password.
    info->source = MaskSecrets(layer.publicSource().toStdString());
    info->shapeType = ShapeTypeOf(layer.wkbType());
    info->fields = std::make_shared<QgisFields>(layer);
    info->spatialReference = ReferenceOf(layer.crs(), "layer '" + info->layerName + "'");
    // Decides whether ReadWatched may lay a damaged shape on the one feature it has just read; a
    // layer without a provider counts as false.
    info->readOneByOne = layer.dataProvider() != nullptr &&
                         layer.dataProvider()->storageType() == QStringLiteral("ESRI Shapefile");
    info_ = std::move(info);
}

bool QgisFeatureClass::Describes(const QgsVectorLayer& layer) const {
    // Names are compared as ShownName gives them, since info_ holds that form. A deleted layer
    // leaves layer_ null, so no layer matches.
    return layer_.data() == &layer && layer.wkbType() == wkbType_ && layer.fields() == qgsFields_ &&
           layer.crs() == crs_ && ShownName(layer.name()) == info_->layerName;
}

QgsVectorLayer& QgisFeatureClass::Layer() {
    if (layer_.isNull()) {
        Raise(errors::kMapDataError, kQgisSource,
              "The " + info_->Describe() + " is no longer in the project");
    }
    return *layer_;
}

std::shared_ptr<IFeatureCursor> QgisFeatureClass::Search(const IQueryFilter* filter,
                                                         bool /*recycling*/) {
    return QgisFeatureCursor::All(info_, Layer(), WhereOf(filter));
}

std::shared_ptr<QgisFeatureCursor> QgisFeatureClass::SearchIds(std::vector<QgsFeatureId> ids,
                                                               const std::string& where) {
    return QgisFeatureCursor::Ids(info_, Layer(), std::move(ids), where);
}

int64_t QgisFeatureClass::FeatureCount(const IQueryFilter* filter) {
    const std::string where = WhereOf(filter);
    QgsVectorLayer& layer = Layer();
    if (where.empty()) {
        return layer.featureCount();
    }
    CheckFilterExpression(where, *info_);
    QgsFeatureRequest request;
    request.setFilterExpression(QString::fromStdString(where));
    // The loop counts features and has no use for their shapes.
    request.setFlags(QgsFeatureRequest::NoGeometry);
    int64_t count = 0;
    QgsFeatureIterator it = layer.getFeatures(request);
    for (QgsFeature feature; it.nextFeature(feature);) {
        ++count;
    }
    return count;
}

} // namespace tarnwick::qgis
