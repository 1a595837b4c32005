/*
 * Keeps a table from numeric handles to Qt widgets and carries out window calls through it. Form
 * views and host windows enter by Add; later calls look the handle up and find nothing once its
 * widget is deleted. A window should be given its owner before it is first shown, since the owner
 * decides the screen it is centred on.
 */
#include "platform/qt/QtWindowSystem.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <QGuiApplication>
#include <QScreen>
#include <string>

namespace tarnwick::qt {

namespace {

constexpr const char* kSource = "QtWindowSystem";

// Uses the owner's screen when there is one, so that a dialog opens on the same monitor as its
// owner. It measures the outer frame, because move() takes the frame's corner.
void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.parentWidget() != nullptr ? window.parentWidget()->screen()
                                                       : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

QtWindowSystem::QtWindowSystem(FormViewMaker makeView)
    : makeView_(std::move(makeView)), context_(std::make_unique<QObject>()) {}

// context_ is declared last and so destroyed first, which cuts the connections made in Add before
// the table they erase from goes.
QtWindowSystem::~QtWindowSystem() = default;

WindowHandle QtWindowSystem::CreateFormWindow(IForm& form) {
    FormView* view = makeView_ ? makeView_(form) : nullptr;
    if (view == nullptr) {
        Raise(errors::kTypeMismatch, kSource,
              std::string(errors::kTypeMismatchText) + ": no window is known for this form");
    }
    return Add(view, false);
}

WindowHandle QtWindowSystem::RegisterWindow(QWidget* window) {
    // A host's window is where the host put it.
    return Add(window, true);
}

WindowHandle QtWindowSystem::Add(QWidget* widget, bool centred) {
    // Spaced like real handles, so that a handle mistaken for a count shows.
    const WindowHandle handle = next_;
    next_ += 4;
    windows_[handle] = Entry{widget, {}, centred};
    // Runs whoever deletes the widget; after DestroyFormWindow the entry is already gone and the
    // erase does nothing.
    QObject::connect(widget, &QObject::destroyed, context_.get(),
                     [this, handle] { windows_.erase(handle); });
    return handle;
}

QWidget* QtWindowSystem::Window(WindowHandle window) const {
    const auto found = windows_.find(window);
    return found != windows_.end() ? found->second.widget.data() : nullptr;
}

QtWindowSystem::Entry* QtWindowSystem::Find(WindowHandle window) {
    const auto found = windows_.find(window);
    return found != windows_.end() && found->second.widget ? &found->second : nullptr;
}

intptr_t QtWindowSystem::SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        return 0;
    }
    // The first use of an index creates its slot with 0, which is then the previous value
    // returned.
    intptr_t& slot = entry->longs[index];
    const intptr_t previous = slot;
    slot = value;
    if (index == GWL_HWNDPARENT) {
        QWidget* owner = Window(value);
        QWidget& widget = *entry->widget;
        if (widget.parentWidget() != owner) {
            // Reparenting hides a window; one already on screen comes back.
            const bool visible = widget.isVisible();
            // The flags are passed on because setParent without them would clear the window flags
            // and embed the dialog inside its owner.
            widget.setParent(owner, widget.windowFlags());
            if (visible) {
                widget.show();
            }
        }
    }
    return previous;
}

void QtWindowSystem::ShowModeless(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        Raise(errors::kInvalidProcedureCall, kSource,
              "Invalid procedure call or argument: ShowModeless of window " +
                  std::to_string(window) + ", which does not exist");
    }
    QWidget& widget = *entry->widget;
    const bool centre = !entry->centred;
    entry->centred = true;
    if (centre) {
        CentreOnScreen(widget);
    }
    widget.show();
    if (centre) {
        // Once shown, the frame may be known: centre the whole window, not its client area.
        CentreOnScreen(widget);
    }
    widget.raise();
    widget.activateWindow();
}

void QtWindowSystem::DestroyFormWindow(WindowHandle window) {
    Entry* entry = Find(window);
    if (entry == nullptr) {
        return;
    }
    QPointer<QWidget> widget = entry->widget;
    // Forgotten before closing, so that a second call made from a close handler finds no entry.
    // The QPointer copy tells afterwards whether close() deleted the widget.
    windows_.erase(window);
    if (auto* view = dynamic_cast<FormView*>(widget.data())) {
        view->Detach();
    }
    // Deleted later, as the window may be closing from inside one of its own handlers.
    widget->close();
    if (widget && !widget->testAttribute(Qt::WA_DeleteOnClose)) {
        widget->deleteLater();
    }
}

} // namespace tarnwick::qt
