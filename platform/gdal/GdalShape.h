#pragma once
// Turns an OGR geometry into the map's shape, an object of its own so that projecting it changes
// nothing stored. Curves give GDAL's linearisation as their vertices and their own measures
// (platform/gdal/GdalCurvedShape.h); vertices carry Z and M as the data does.

#include "platform/IGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class OGRGeometry;

namespace tarnwick::gdal {

// No geometry, or an empty one, gives an empty shape of the layer's kind. A geometry is read as
// its own kind, except that a point in a multipoint layer becomes a multipoint of one. Raises
// kMapDataError naming the feature (described only then) for kinds the map has no shape for
// (collections, TIN, polyhedral surfaces) and for a missing geometry in a layer of such a kind.
std::shared_ptr<IGeometry> ShapeFromOgr(const OGRGeometry* geometry, int32_t layerShapeType,
                                        const std::shared_ptr<ISpatialReference>& sr,
                                        const std::function<std::string()>& describeFeature);
// The same into the slot; true when the shape the slot held was filled again (see
// geometry::RemakeShape), false when the slot holds a new one. `vertices`, when given, takes the
// number of vertices the shape holds.
bool ShapeFromOgrInto(std::shared_ptr<IGeometry>& slot, const OGRGeometry* geometry,
                      int32_t layerShapeType, const std::shared_ptr<ISpatialReference>& sr,
                      const std::function<std::string()>& describeFeature,
                      size_t* vertices = nullptr);

} // namespace tarnwick::gdal
