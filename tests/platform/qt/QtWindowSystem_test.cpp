/*
 * Checks the windows that Qt keeps behind numeric handles: who owns them, what happens to handles
 * that are unknown or whose window is gone, and how a form and its window end together. That last
 * link is tested from both ends: unloading the form deletes its window, and deleting the window
 * through its owner unloads the form.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/hosts/qtview/DialogWindowFixture.h"

#include <QPointer>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

class QtWindowSystemTest : public DialogWindowFixture {};

TEST_F(QtWindowSystemTest, OwnerSetBeforeShowingKeepsTheDialogAWindowInFrontOfIt) {
    const WindowHandle window = windows->CreateFormWindow(*dialog);
    QWidget* view = windows->Window(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), nullptr);

    // The call returns the previous owner's handle, so 0 means there was none; the later calls
    // return mainHandle.
    EXPECT_EQ(windows->SetWindowLongA(window, GWL_HWNDPARENT, mainHandle), 0);
    EXPECT_EQ(view->parentWidget(), &mainWindow);
    EXPECT_TRUE(view->isWindow()) << "owned, not a child widget of the main window";
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::Dialog));
    EXPECT_FALSE(view->isVisible()) << "owning does not show";

    windows->ShowModeless(window);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(windows->SetWindowLongA(window, GWL_HWNDPARENT, mainHandle), mainHandle);
    EXPECT_TRUE(view->isVisible()) << "the same owner again leaves it on screen";

    // Qt hides a widget when its parent changes, so a visible window has to be shown again after
    // this call.
    EXPECT_EQ(windows->SetWindowLongA(window, GWL_HWNDPARENT, 0), mainHandle);
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_TRUE(view->isVisible()) << "a window on screen stays there when its owner changes";
    windows->DestroyFormWindow(window);
}

TEST_F(QtWindowSystemTest, HandlesOfUnknownOrDeletedWindowsAreRefusedOrIgnored) {
    // A handle that was not given out: setting an owner returns 0 and destroying does nothing, but
    // showing raises an error.
    constexpr WindowHandle kUnknown = 0x7777;
    EXPECT_EQ(windows->SetWindowLongA(kUnknown, GWL_HWNDPARENT, mainHandle), 0);
    windows->DestroyFormWindow(kUnknown);
    try {
        windows->ShowModeless(kUnknown);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), errors::kInvalidProcedureCall);
    }

    auto* other = new QWidget;
    const WindowHandle handle = windows->RegisterWindow(other);
    EXPECT_EQ(windows->Window(handle), other);
    // The window is deleted behind the window system's back; its handle must then give null, not a
    // dangling pointer.
    delete other;
    EXPECT_EQ(windows->Window(handle), nullptr);
}

TEST_F(QtWindowSystemTest, OnlyTheExportDialogHasAWindow) {
    struct OtherForm final : IForm {
        void WindowClosed() override {}
    } other;
    try {
        windows->CreateFormWindow(other);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), errors::kTypeMismatch);
    }
}

TEST_F(QtWindowSystemTest, UnloadDeletesTheWindowAndTheFormNoLongerReachesIt) {
    Open({});
    // QPointer turns null when the widget is deleted, so it can be checked safely after the
    // deletion.
    QPointer<QWidget> view = View();
    ASSERT_TRUE(view);
    dialog->Unload();
    EXPECT_FALSE(view->isVisible());
    // Unload hides the window at once, while the widget itself may wait for this call to be
    // deleted.
    DeleteClosedWindows();
    EXPECT_TRUE(view.isNull());
    // A change of the form while it has no window must not reach the deleted one.
    dialog->ClickLayerType(2);
    EXPECT_FALSE(dialog->Loaded());
}

TEST_F(QtWindowSystemTest, ADialogDeletedWithItsOwnerUnloadsTheForm) {
    auto owner = std::make_unique<QWidget>();
    const WindowHandle ownerHandle = windows->RegisterWindow(owner.get());
    // The application is replaced before Reopen so that the dialog is owned by this test's widget
    // and not by the fixture's main window.
    application = std::make_shared<memory::MemoryApplication>(
        std::make_shared<memory::MemoryDocument>(std::make_shared<memory::MemoryMap>()),
        ownerHandle);
    gApplication() = application;
    Reopen();
    ASSERT_TRUE(dialog->Loaded());
    // Qt deletes children with their parent, so the dialog's window goes too, without the form
    // having asked for it.
    owner.reset();
    EXPECT_FALSE(dialog->Loaded());
    // The application still names the deleted owner's handle, and the dialog must open all the
    // same.
    Reopen();
    EXPECT_TRUE(dialog->Loaded()) << "a new window";
}

} // namespace
} // namespace tarnwick
