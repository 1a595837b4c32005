#pragma once
// The command contract through which a host lists, enables and runs a command.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

class ICommand : public virtual IUnknown {
public:
    virtual bool Enabled() = 0;
    virtual bool Checked() = 0;
    virtual std::string Name() = 0;
    virtual std::string Caption() = 0;
    virtual std::string Tooltip() = 0;
    virtual std::string Message() = 0;
    virtual std::string HelpFile() = 0;
    virtual int32_t HelpContextID() = 0;
    // A handle of the command's picture.
    virtual int32_t Bitmap() = 0;
    virtual std::string Category() = 0;
    // The hook is the host's application object.
    virtual void OnCreate(const std::shared_ptr<IUnknown>& hook) = 0;
    virtual void OnClick() = 0;
};

} // namespace tarnwick
