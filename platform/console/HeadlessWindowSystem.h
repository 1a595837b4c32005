#pragma once
// A window system without windows: it hands out handles and remembers, per window, its form,
// its owner and whether it was shown, so that tests and the command-line host can play the
// user's part. Close stands for the user's click on the close box.

#include "platform/IWindowSystem.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tarnwick {

class HeadlessWindowSystem final : public IWindowSystem {
public:
    WindowHandle CreateFormWindow(IForm& form) override;
    // Returns the value the index held before, 0 at first and for an unknown window.
    intptr_t SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) override;
    // An unknown window raises error 5.
    void ShowModeless(WindowHandle window) override;
    // Forgets the window; an unknown one is ignored, as a second unload is.
    void DestroyFormWindow(WindowHandle window) override;

    // Tells the window's form that the user closed it; an unknown window raises error 5.
    void Close(WindowHandle window);

    bool Exists(WindowHandle window) const { return windows_.contains(window); }
    // Each gives nothing (nullptr, 0, false) for an unknown window.
    IForm* Form(WindowHandle window) const;
    intptr_t Owner(WindowHandle window) const;
    bool IsShown(WindowHandle window) const;
    int ShowCount(WindowHandle window) const;
    // The windows that exist, oldest first.
    std::vector<WindowHandle> Windows() const;
    // The window shown last, or 0.
    WindowHandle LastShown() const { return lastShown_; }

private:
    struct Window {
        IForm* form = nullptr;
        std::map<int32_t, intptr_t> longs;
        bool shown = false;
        int showCount = 0;
    };

    const Window* Find(WindowHandle window) const;
    Window& Existing(WindowHandle window, const char* what);

    std::map<WindowHandle, Window> windows_;
    WindowHandle next_ = 0x1000;
    WindowHandle lastShown_ = 0;
};

} // namespace tarnwick
