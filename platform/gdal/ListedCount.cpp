/*
 * Picks the count by the object's runtime type: CountWhere for a GdalFeatureClass, unfiltered
 * FeatureCount for others.
 */
#include "platform/gdal/ListedCount.h"

#include "platform/gdal/GdalFeatureClass.h"

namespace tarnwick::gdal {

int64_t ListedCount(IFeatureClass& featureClass) {
    auto* gdalClass = dynamic_cast<GdalFeatureClass*>(&featureClass);
    return gdalClass != nullptr ? gdalClass->CountWhere("") : featureClass.FeatureCount(nullptr);
}

} // namespace tarnwick::gdal
