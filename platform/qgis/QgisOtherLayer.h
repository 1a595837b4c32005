#pragma once
// A layer of the project that holds no features to export: a raster, mesh or point cloud layer,
// a table without geometry, or a layer QGIS could not load.

#include "platform/ILayer.h"

#include <string>

namespace tarnwick::qgis {

class QgisOtherLayer final : public ILayer {
public:
    explicit QgisOtherLayer(std::string name) : name_(std::move(name)) {}

    std::string Name() override { return name_; }

private:
    std::string name_;
};

} // namespace tarnwick::qgis
