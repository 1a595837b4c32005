/*
 * Keeps a map from handle to window entry, which the calls that create, show, close and destroy
 * windows change and the queries read. Queries go through Find and give an empty result for an
 * unknown handle; ShowModeless and Close go through Existing, which raises instead. Forms are held
 * by plain pointer and not owned, so a form must stay alive while its window can still be closed.
 */
#include "platform/console/HeadlessWindowSystem.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <string>

namespace tarnwick {

namespace {

constexpr const char* kSource = "HeadlessWindowSystem";

} // namespace

WindowHandle HeadlessWindowSystem::CreateFormWindow(IForm& form) {
    // Spaced like real handles, so that a handle mistaken for a count shows.
    const WindowHandle handle = next_;
    // Handles rise from 0x1000 to 0x1004 and on, and a destroyed window's handle is not given out
    // again.
    next_ += 4;
    windows_[handle].form = &form;
    return handle;
}

intptr_t HeadlessWindowSystem::SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return 0;
    }
    // Indexing creates a zero entry on first use, which is why the first call for an index returns
    // 0.
    intptr_t& slot = found->second.longs[index];
    const intptr_t previous = slot;
    slot = value;
    return previous;
}

void HeadlessWindowSystem::ShowModeless(WindowHandle window) {
    // The lookup comes first, so an unknown window raises before any state changes.
    Window& shown = Existing(window, "ShowModeless");
    shown.shown = true;
    ++shown.showCount;
    lastShown_ = window;
}

void HeadlessWindowSystem::DestroyFormWindow(WindowHandle window) {
    windows_.erase(window);
    // Otherwise LastShown would go on naming a window that no longer exists.
    if (lastShown_ == window) {
        lastShown_ = 0;
    }
}

void HeadlessWindowSystem::Close(WindowHandle window) {
    // The form usually destroys its window from here, so nothing of the entry is kept.
    IForm* form = Existing(window, "Close").form;
    form->WindowClosed();
}

IForm* HeadlessWindowSystem::Form(WindowHandle window) const {
    const Window* found = Find(window);
    return found != nullptr ? found->form : nullptr;
}

intptr_t HeadlessWindowSystem::Owner(WindowHandle window) const {
    const Window* found = Find(window);
    if (found == nullptr) {
        return 0;
    }
    // The owner is whatever SetWindowLongA last stored under this index; a window without one
    // gives 0, and the lookup adds no entry.
    const auto owner = found->longs.find(GWL_HWNDPARENT);
    return owner != found->longs.end() ? owner->second : 0;
}

bool HeadlessWindowSystem::IsShown(WindowHandle window) const {
    const Window* found = Find(window);
    return found != nullptr && found->shown;
}

int HeadlessWindowSystem::ShowCount(WindowHandle window) const {
    const Window* found = Find(window);
    return found != nullptr ? found->showCount : 0;
}

std::vector<WindowHandle> HeadlessWindowSystem::Windows() const {
    std::vector<WindowHandle> handles;
    // The map is ordered by handle and handles only rise, so this order is the order of creation.
    for (const auto& [handle, window] : windows_) {
        handles.push_back(handle);
    }
    return handles;
}

const HeadlessWindowSystem::Window* HeadlessWindowSystem::Find(WindowHandle window) const {
    const auto found = windows_.find(window);
    return found != windows_.end() ? &found->second : nullptr;
}

HeadlessWindowSystem::Window& HeadlessWindowSystem::Existing(WindowHandle window,
                                                             const char* what) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        // Error 5's text names the refused call and the handle, for example "Close of window
        // 4096".
        Raise(errors::kInvalidProcedureCall, kSource,
              std::string("Invalid procedure call or argument: ") + what + " of window " +
                  std::to_string(window) + ", which does not exist");
    }
    return found->second;
}

} // namespace tarnwick
