#pragma once
// A table without shapes whose columns look like coordinates (x and y, lon and lat, easting and
// northing, ...): how GDAL could be told to read them as points.

#include "platform/ILayer.h"

#include <string>

namespace tarnwick::gdal {

// The options that would make the layer's coordinate columns a point geometry, as a user types
// them: open options for a CSV file, else an SQL statement; "" when no pair of its columns looks
// like coordinates, or the layer is not read through GDAL.
std::string CoordinateColumnsOptions(IFeatureLayer& layer);

} // namespace tarnwick::gdal
