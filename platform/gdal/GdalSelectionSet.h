#pragma once
// The features of a layer that an OGR attribute filter selects, counted once when the selection
// is made, or left uncounted (-1) where counting would read the source once more.

#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalFeatureClass.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::gdal {

class GdalSelectionSet final : public ISelectionSet {
public:
    // An empty where clause selects nothing.
    GdalSelectionSet(std::shared_ptr<GdalFeatureClass> featureClass, std::string where,
                     int64_t count)
        : featureClass_(std::move(featureClass)), where_(std::move(where)), count_(count) {}

    // -1 when the selection was not counted. Raises kOverflow when the count does not fit.
    int32_t Count() override;
    // The selected features that also pass the filter, as a GdalFeatureCursor.
    std::shared_ptr<ICursor> Search(const IQueryFilter* filter, bool recycling) override;

private:
    std::shared_ptr<GdalFeatureClass> featureClass_;
    std::string where_;
    int64_t count_;
};

} // namespace tarnwick::gdal
