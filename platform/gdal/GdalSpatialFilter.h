#pragma once
// The spatial filter of a layer: the user's box, taken into the layer's reference.

#include "platform/gdal/GdalSourceOptions.h"

#include <memory>

class OGRGeometry;
class OGRSpatialReference;

namespace tarnwick::gdal {

// The box as a polygon in the layer's reference: as it is when the box names no reference or
// the layer has none, else its edges densified and projected, so that a box in degrees still
// covers what it meant in a projected layer. Raises kProjectionError when the box's reference is
// refused (as --srs refuses one) or cannot be taken into the layer's.
std::shared_ptr<const OGRGeometry> SpatialFilterFor(const SpatialFilterBox& box,
                                                    const OGRSpatialReference* layerReference,
                                                    const std::string& layerShown);

} // namespace tarnwick::gdal
