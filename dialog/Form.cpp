#include "dialog/Form.h"

#include "platform/Platform.h"

namespace tarnwick {

// The window system may already be gone when a form dies with its thread: leave it alone.
Form::~Form() = default;

WindowHandle Form::hWnd() {
    if (!loaded_) {
        InitializeControls();
        window_ = WindowSystem().CreateFormWindow(*this);
        loaded_ = true;
        Form_Load();
        NotifyChanged();
    }
    return window_;
}

void Form::ShowModeless() {
    const WindowHandle window = hWnd();
    WindowSystem().ShowModeless(window);
    shown_ = true;
    NotifyChanged();
}

void Form::Unload() {
    if (!loaded_) {
        return;
    }
    const WindowHandle window = window_;
    loaded_ = false;
    shown_ = false;
    window_ = 0;
    WindowSystem().DestroyFormWindow(window);
}

void Form::WindowClosed() {
    // The window is already going away: forget it without destroying it again.
    loaded_ = false;
    shown_ = false;
    window_ = 0;
}

void Form::NotifyChanged() {
    if (changed_) {
        changed_();
    }
}

} // namespace tarnwick
