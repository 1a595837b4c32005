#pragma once
// A forward cursor over features of a vector layer, read one at a time through a snapshot of the
// layer's features taken when the cursor is made (edits in progress included), so that the
// cursor lives on if the layer goes away. It answers to ICursor too, as selection sets hand it
// out.

#include "platform/IFeatureCursor.h"
#include "platform/qgis/QgisLayerInfo.h"

#include <map>
#include <memory>
#include <optional>
#include <qgsexpression.h>
#include <qgsexpressioncontext.h>
#include <qgsfeatureiterator.h>
#include <string>
#include <vector>

class QgsVectorLayer;
class QgsVectorLayerFeatureSource;

namespace tarnwick::qgis {

class QgisFeatureCursor final : public IFeatureCursor, public ICursor {
public:
    // Every feature that passes the filter expression ("" for all), in the layer's order.
    static std::shared_ptr<QgisFeatureCursor> All(std::shared_ptr<const QgisLayerInfo> info,
                                                  const QgsVectorLayer& layer,
                                                  const std::string& where);
    // The features of those ids that pass the filter expression, in ascending order of id,
    // fetched a batch at a time; ids of features that no longer exist are passed over.
    static std::shared_ptr<QgisFeatureCursor> Ids(std::shared_ptr<const QgisLayerInfo> info,
                                                  const QgsVectorLayer& layer,
                                                  std::vector<QgsFeatureId> ids,
                                                  const std::string& where);

    QgisFeatureCursor(std::shared_ptr<const QgisLayerInfo> info,
                      std::shared_ptr<QgsVectorLayerFeatureSource> source,
                      QgsExpressionContext context);
    ~QgisFeatureCursor() override;

    // A filter QGIS cannot evaluate, or a shape GDAL could not read, raises kMapDataError naming
    // the layer and the feature.
    std::shared_ptr<IFeature> NextFeature() override;

private:
    bool NextFromIds(QgsFeature& feature);
    // Reads the iterator's next feature; raises kMapDataError with GDAL's words when GDAL says
    // a stored shape could not be read, naming the feature where it read that one alone.
    bool ReadWatched(QgsFeatureIterator& iterator, QgsFeature& feature);
    bool Passes(const QgsFeature& feature);

    std::shared_ptr<const QgisLayerInfo> info_;
    std::shared_ptr<QgsVectorLayerFeatureSource> source_;
    QgsExpressionContext context_;
    QgsFeatureIterator iterator_;
    // Filled for a cursor over ids: the ids, the next one to give, and the batch read ahead up to
    // batchEnd_.
    std::optional<std::vector<QgsFeatureId>> ids_;
    size_t nextId_ = 0;
    size_t batchEnd_ = 0;
    std::map<QgsFeatureId, QgsFeature> batch_;
    // The filter applied by the cursor itself, over ids.
    std::optional<QgsExpression> filter_;
};

// Raises kMapDataError naming the layer for a filter expression QGIS cannot parse.
void CheckFilterExpression(const std::string& where, const QgisLayerInfo& info);

} // namespace tarnwick::qgis
