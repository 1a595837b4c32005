/*
 * Chooses the wrapper for a layer tree node by testing for a group first, then a vector layer, and
 * leaving the rest to QgisOtherLayer.
 */
#include "platform/qgis/QgisLayers.h"

#include "platform/qgis/QgisFeatureLayer.h"
#include "platform/qgis/QgisGroupLayer.h"
#include "platform/qgis/QgisOtherLayer.h"
#include "platform/qgis/QgisShownName.h"

#include <qgslayertree.h>
#include <qgsvectorlayer.h>

namespace tarnwick::qgis {

std::shared_ptr<ILayer> LayerOfNode(QgsLayerTreeNode& node) {
    if (QgsLayerTree::isGroup(&node)) {
        return std::make_shared<QgisGroupLayer>(*QgsLayerTree::toGroup(&node));
    }
    QgsMapLayer* layer =
        QgsLayerTree::isLayer(&node) ? QgsLayerTree::toLayer(&node)->layer() : nullptr;
    if (auto* vector = qobject_cast<QgsVectorLayer*>(layer)) {
        // Validity comes first so that a layer without its data source stays a feature layer,
        // whatever isSpatial says of it.
        if (!vector->isValid() || vector->isSpatial()) {
            return std::make_shared<QgisFeatureLayer>(*vector);
        }
    }
    // A node whose layer is not resolved has a null layer, fails the cast above and is named by
    // the node itself.
    return std::make_shared<QgisOtherLayer>(
        ShownName(layer != nullptr ? layer->name() : node.name()));
}

} // namespace tarnwick::qgis
