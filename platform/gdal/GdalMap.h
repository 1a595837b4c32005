#pragma once
// The map over the datasets given to OpenDatasets: its top-level layers in the order the
// datasets were given, and the spatial reference every shape is projected into.

#include "platform/ILayer.h"
#include "platform/IMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::gdal {

class GdalMap final : public IMap {
public:
    GdalMap(std::vector<std::shared_ptr<ILayer>> layers,
            std::shared_ptr<ISpatialReference> spatialReference)
        : layers_(std::move(layers)), spatialReference_(std::move(spatialReference)) {}

    int32_t LayerCount() override { return static_cast<int32_t>(layers_.size()); }
    std::shared_ptr<ILayer> Layer(int32_t index) override;
    std::shared_ptr<ISpatialReference> SpatialReference() override { return spatialReference_; }

private:
    std::vector<std::shared_ptr<ILayer>> layers_;
    std::shared_ptr<ISpatialReference> spatialReference_;
};

} // namespace tarnwick::gdal
