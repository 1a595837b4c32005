/*
 * Checks a window system that keeps windows as bookkeeping only, with no display. A form is
 * registered and gets a handle, and owner, showing and closing then go through that handle.
 * Closing calls back into the form, which may destroy its own window during the call, so the tests
 * use a form that does so. The last test settles which calls on a destroyed window raise an error
 * and which are ignored.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/console/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// A form that unloads when its window closes, as the dialog does.
class UnloadingForm : public IForm {
public:
    explicit UnloadingForm(HeadlessWindowSystem& windows) : windows_(windows) {}
    void WindowClosed() override {
        ++closed;
        // Runs while Close is still in progress, so the window's entry disappears before Close
        // returns. The handle must have been assigned after creation, or the wrong window would be
        // named here.
        windows_.DestroyFormWindow(handle);
    }

    WindowHandle handle = 0;
    int closed = 0;

private:
    HeadlessWindowSystem& windows_;
};

TEST(HeadlessWindowSystem, KeepsFormOwnerAndShowingPerWindow) {
    HeadlessWindowSystem windows;
    UnloadingForm first(windows);
    UnloadingForm second(windows);
    first.handle = windows.CreateFormWindow(first);
    second.handle = windows.CreateFormWindow(second);
    EXPECT_NE(first.handle, 0);
    EXPECT_NE(first.handle, second.handle);
    EXPECT_EQ(windows.Form(first.handle), &first);
    EXPECT_EQ(windows.Windows(), (std::vector<WindowHandle>{first.handle, second.handle}));

    // The call returns the previous owner, hence 0 the first time and 0x777 the second.
    EXPECT_EQ(windows.SetWindowLongA(first.handle, GWL_HWNDPARENT, 0x777), 0);
    EXPECT_EQ(windows.SetWindowLongA(first.handle, GWL_HWNDPARENT, 0x888), 0x777);
    EXPECT_EQ(windows.Owner(first.handle), 0x888);
    EXPECT_EQ(windows.Owner(second.handle), 0);

    windows.ShowModeless(first.handle);
    windows.ShowModeless(first.handle);
    EXPECT_TRUE(windows.IsShown(first.handle));
    EXPECT_FALSE(windows.IsShown(second.handle));
    EXPECT_EQ(windows.ShowCount(first.handle), 2);
    EXPECT_EQ(windows.LastShown(), first.handle);
}

TEST(HeadlessWindowSystem, CloseTellsTheFormWhichMayDestroyItsWindow) {
    HeadlessWindowSystem windows;
    UnloadingForm form(windows);
    form.handle = windows.CreateFormWindow(form);
    windows.ShowModeless(form.handle);
    windows.Close(form.handle);
    EXPECT_EQ(form.closed, 1);
    EXPECT_FALSE(windows.Exists(form.handle));
    EXPECT_EQ(windows.Form(form.handle), nullptr);
    // Destroying the window that was shown last also resets this to 0, so no stale handle is
    // reported.
    EXPECT_EQ(windows.LastShown(), 0);
    EXPECT_TRUE(windows.Windows().empty());
}

TEST(HeadlessWindowSystem, AGoneWindowRaisesWhenShownOrClosedAndIsIgnoredOtherwise) {
    HeadlessWindowSystem windows;
    UnloadingForm form(windows);
    form.handle = windows.CreateFormWindow(form);
    windows.DestroyFormWindow(form.handle);
    EXPECT_NO_THROW(windows.DestroyFormWindow(form.handle));
    EXPECT_EQ(windows.SetWindowLongA(form.handle, GWL_HWNDPARENT, 1), 0);
    // Both methods have the same signature, which this list of member pointers requires.
    // ADD_FAILURE in the body does not leave the test, so the second method is tried even if the
    // first fails to raise.
    for (auto action : {&HeadlessWindowSystem::ShowModeless, &HeadlessWindowSystem::Close}) {
        try {
            (windows.*action)(form.handle);
            ADD_FAILURE() << "a gone window was used";
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), errors::kInvalidProcedureCall);
        }
    }
    // Neither destroying the window directly nor the failed Close tells the form that it was
    // closed.
    EXPECT_EQ(form.closed, 0);
}

} // namespace
} // namespace tarnwick
