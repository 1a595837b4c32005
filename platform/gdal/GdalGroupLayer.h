#pragma once
// A group layer holding the layers of a dataset that has several, in the dataset's order.

#include "platform/ILayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::gdal {

class GdalGroupLayer final : public IGroupLayer {
public:
    GdalGroupLayer(std::string name, std::vector<std::shared_ptr<ILayer>> layers)
        : name_(std::move(name)), layers_(std::move(layers)) {}

    std::string Name() override { return name_; }
    int32_t Count() override { return static_cast<int32_t>(layers_.size()); }
    // Raises kSubscriptOutOfRange for an index that names no layer.
    std::shared_ptr<ILayer> Layer(int32_t index) override;

private:
    std::string name_;
    std::vector<std::shared_ptr<ILayer>> layers_;
};

} // namespace tarnwick::gdal
