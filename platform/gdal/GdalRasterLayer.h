#pragma once
// A layer of a dataset that holds no vector data (a raster): shown in the map, but it has no
// features to export.

#include "platform/ILayer.h"

#include <string>

namespace tarnwick::gdal {

class GdalRasterLayer final : public ILayer {
public:
    explicit GdalRasterLayer(std::string name) : name_(std::move(name)) {}

    std::string Name() override { return name_; }

private:
    std::string name_;
};

} // namespace tarnwick::gdal
