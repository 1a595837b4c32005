#pragma once
// A form of the system: it is loaded on the first reading of its window handle, and unloaded by
// its close box or by the form itself. The members of a form outlive its window.

#include "platform/IApplication.h"
#include "platform/IWindowSystem.h"

#include <functional>

namespace tarnwick {

class Form : public IForm {
public:
    ~Form() override;

    // The window's handle; the first reading loads the form, so that its Load runs.
    WindowHandle hWnd();
    bool Loaded() const { return loaded_; }
    bool Shown() const { return shown_; }

    void ShowModeless();
    // Closes the window; nothing is asked, saved or cancelled.
    void Unload();

    void WindowClosed() override;

    // Called after every change the form makes to its controls, so that a view can follow.
    void SetChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

protected:
    // Puts every control back to its initial value; runs before each Load.
    virtual void InitializeControls() = 0;
    virtual void Form_Load() = 0;
    void NotifyChanged();

private:
    bool loaded_ = false;
    bool shown_ = false;
    WindowHandle window_ = 0;
    std::function<void()> changed_;
};

} // namespace tarnwick
