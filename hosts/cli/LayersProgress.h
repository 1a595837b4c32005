#pragma once
// The progress of a run of several layers shown as one: each layer's count of features done
// comes after those of the layers before it, against the total of them all.

#include "platform/IScreen.h"

#include <cstdint>
#include <memory>

namespace tarnwick::cli {

class LayersProgress final : public IScreen {
public:
    explicit LayersProgress(std::shared_ptr<IScreen> screen) : screen_(std::move(screen)) {}

    // The features the layers before the next one did.
    void StartLayer(int64_t featuresBefore) { before_ = featuresBefore; }

    void SetMousePointer(int16_t pointer) override { screen_->SetMousePointer(pointer); }
    int16_t MousePointer() override { return screen_->MousePointer(); }
    void Progress(int64_t featuresDone) override { screen_->Progress(before_ + featuresDone); }

private:
    std::shared_ptr<IScreen> screen_;
    int64_t before_ = 0;
};

} // namespace tarnwick::cli
