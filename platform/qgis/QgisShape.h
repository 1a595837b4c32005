#pragma once
// Turns a QGIS geometry into the map's shape, a new object each time so that projecting it
// changes nothing stored. Curves are segmentized; vertices carry Z and M as the data does (NaN
// where it has none), and rings repeat their closing vertex.

#include "platform/IGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QgsGeometry;

namespace tarnwick::qgis {

// A null or empty geometry gives an empty shape of the layer's kind. A geometry is read as its
// own kind, except that a point in a multipoint layer becomes a multipoint of one. Raises
// kMapDataError naming the feature (described only then) for kinds the map has no shape for
// (collections, triangles) and for a missing geometry in a layer of such a kind.
std::shared_ptr<IGeometry> ShapeFromQgis(const QgsGeometry& geometry, int32_t layerShapeType,
                                         const std::shared_ptr<ISpatialReference>& sr,
                                         const std::function<std::string()>& describeFeature);

} // namespace tarnwick::qgis
