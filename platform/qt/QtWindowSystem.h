#pragma once
// The window system over Qt: a form's window is the view the host's maker makes of it, and a
// window made the owner of another (GWL_HWNDPARENT) becomes its Qt parent, so that the owned
// window stays in front of it. A host registers its main window to give it a handle.

#include "platform/IWindowSystem.h"
#include "platform/qt/FormView.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

namespace tarnwick::qt {

class QtWindowSystem final : public IWindowSystem {
public:
    explicit QtWindowSystem(FormViewMaker makeView = {});
    ~QtWindowSystem() override;

    // A form the maker makes no view of raises error 13.
    WindowHandle CreateFormWindow(IForm& form) override;
    // Returns the value the index held before: 0 at first and for an unknown window. For
    // GWL_HWNDPARENT, the window of that handle (or none for 0) becomes the owner.
    intptr_t SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) override;
    // Shows the window in front of its owner, centred on the screen the first time; an unknown
    // window raises error 5.
    void ShowModeless(WindowHandle window) override;
    // Closes the window without telling its form; an unknown one is ignored.
    void DestroyFormWindow(WindowHandle window) override;

    // Gives a window of the host a handle, for instance the main window that owns the dialog.
    // The handle goes away with the widget.
    WindowHandle RegisterWindow(QWidget* window);
    // The widget of a handle, or none.
    QWidget* Window(WindowHandle window) const;

private:
    struct Entry {
        QPointer<QWidget> widget;
        std::map<int32_t, intptr_t> longs;
        bool centred = false;
    };

    WindowHandle Add(QWidget* widget, bool centred);
    Entry* Find(WindowHandle window);

    FormViewMaker makeView_;
    std::map<WindowHandle, Entry> windows_;
    WindowHandle next_ = 0x1000;
    // The context of the connections that forget deleted widgets; they go with it.
    std::unique_ptr<QObject> context_;
};

} // namespace tarnwick::qt
