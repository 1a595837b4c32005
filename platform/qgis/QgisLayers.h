#pragma once
// Which map layer a node of the project's layer tree is.

#include "platform/ILayer.h"

#include <memory>

class QgsLayerTreeNode;

namespace tarnwick::qgis {

// A group is a group layer; a vector layer with geometry a feature layer, and so is a vector
// layer that lost its data source (without a feature class); every other layer, tables without
// geometry included, is a layer of another kind.
std::shared_ptr<ILayer> LayerOfNode(QgsLayerTreeNode& node);

} // namespace tarnwick::qgis
