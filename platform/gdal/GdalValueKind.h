#pragma once
// How a field's value is read from OGR's field storage, apart from OGR's own headers, so that a
// host that holds a layer's fields sees none of GDAL.

#include <cstdint>

namespace tarnwick::gdal {

enum class ValueKind : uint8_t { ObjectId, Int16, Int32, Int64, Float, Double, Text, Date, Other };

} // namespace tarnwick::gdal
