#pragma once
// How many features a listing of the map shows for a feature class: counted as GDAL's own tools
// count them, reading the features where the source keeps no count. An export asks only for the
// count the source knows, so that it reads each source once.

#include "platform/IFeatureClass.h"

#include <cstdint>

namespace tarnwick::gdal {

// -1 when it cannot be counted; FeatureCount for a class not read through GDAL.
int64_t ListedCount(IFeatureClass& featureClass);

} // namespace tarnwick::gdal
