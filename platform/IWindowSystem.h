#pragma once
// Windows of forms: loading, ownership and showing.

#include "platform/IApplication.h"
#include "platform/Unknown.h"

#include <cstdint>

namespace tarnwick {

inline constexpr int32_t GWL_HWNDPARENT = -8;

// A form as the window system sees it: it is told when its window goes away.
class IForm {
public:
    virtual ~IForm() = default;
    // The window was closed by the user (close box) or by the form; the form unloads.
    virtual void WindowClosed() = 0;
};

class IWindowSystem : public virtual IUnknown {
public:
    // Creates the window of a form and returns its handle.
    virtual WindowHandle CreateFormWindow(IForm& form) = 0;
    virtual intptr_t SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) = 0;
    // Shows the window modeless, in front of its owner; returns at once.
    virtual void ShowModeless(WindowHandle window) = 0;
    virtual void DestroyFormWindow(WindowHandle window) = 0;
};

} // namespace tarnwick
