#pragma once
// The command a desktop GIS host loads: it names itself, says whether the focus map holds a layer
// it can export, and on click opens the export dialog beside the map.

#include "platform/ICommand.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarnwick {

class ClsTarnwickProp2Xl final : public ICommand {
public:
    // Loads the command picture; fails when the bitmap resource is missing.
    ClsTarnwickProp2Xl();
    ~ClsTarnwickProp2Xl() override;

    bool Enabled() override;
    bool Checked() override;
    std::string Name() override;
    std::string Caption() override;
    std::string Tooltip() override;
    std::string Message() override;
    std::string HelpFile() override;
    int32_t HelpContextID() override;
    int32_t Bitmap() override;
    std::string Category() override;
    void OnCreate(const std::shared_ptr<IUnknown>& hook) override;
    void OnClick() override;

    // Instances alive in this process, for the class factory.
    static int LiveInstances();

private:
    int32_t picture_ = 0;
};

// The bytes of a picture by the handle Bitmap gave; empty for an unknown handle.
std::span<const uint8_t> PictureBytes(int32_t handle);

} // namespace tarnwick
