#pragma once
// The export dialog opened the way the command opens it, in front of a stand-in main window,
// over an in-memory map, on the Qt platform with the Save As answer, the message boxes and the
// recorder faked, so that no modal window waits for a user.

#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "errors/ErrorHandling.h"
#include "hosts/qtview/ExportDialogView.h"
#include "platform/memory/MemoryMap.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/support/Fakes.h"
#include "tests/support/ScratchFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

// Deletes the windows that were closed, as the event loop would.
inline void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DialogWindowFixture : public ::testing::Test {
protected:
    DialogWindowFixture() {
        services = qt::MakeQtPlatform({.regionalSettings = RegionalSettings{},
                                       .reportLogPath = folder.Path("reports.log"),
                                       .formViews = qt::MakeExportDialogView});
        services.messageBox = messages;
        services.createCommonDialog = [this] { return saveAs; };
        services.createCallStackRecorder = [this] { return recorder; };
        InstallPlatform(services);
        ResetErrorHandlingForTests();
        windows = dynamic_cast<qt::QtWindowSystem*>(services.windowSystem.get());
        mainWindow.resize(640, 480);
        mainWindow.show();
        mainHandle = windows->RegisterWindow(&mainWindow);
        dialog = std::make_unique<FrmExportDialog>();
    }

    ~DialogWindowFixture() override {
        dialog->Unload();
        DeleteClosedWindows();
        dialog.reset();
        InstallPlatform({});
    }

    // Opens the dialog as the command's click does, over a map of these layers.
    void Open(std::vector<std::shared_ptr<ILayer>> layers) {
        map = std::make_shared<memory::MemoryMap>();
        for (auto& layer : layers) {
            map->AddLayer(std::move(layer));
        }
        application = std::make_shared<memory::MemoryApplication>(
            std::make_shared<memory::MemoryDocument>(map), mainHandle);
        gApplication() = application;
        Reopen();
    }
    void Reopen() {
        CaptureMapContext();
        ShowOwnedModeless(*dialog);
    }

    qt::ExportDialogView* View() {
        if (!dialog->Loaded()) {
            return nullptr;
        }
        return dynamic_cast<qt::ExportDialogView*>(windows->Window(dialog->hWnd()));
    }
    template <class W> W* Widget(const Control& control) {
        qt::ExportDialogView* view = View();
        return view != nullptr ? qobject_cast<W*>(view->WidgetOf(control)) : nullptr;
    }

    // The user opens the combo's list and clicks the item.
    static void ChooseFromList(QComboBox& combo, const QString& text) {
        const int index = combo.findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not in the list";
        combo.showPopup();
        QAbstractItemView* list = combo.view();
        const QRect item = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_FALSE(list->isVisible()) << "the list stays open";
    }

    ScratchFolder folder;
    std::shared_ptr<FakeMessageBox> messages = std::make_shared<FakeMessageBox>();
    std::shared_ptr<FakeCommonDialog> saveAs = std::make_shared<FakeCommonDialog>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    PlatformServices services;
    qt::QtWindowSystem* windows = nullptr;
    QMainWindow mainWindow;
    WindowHandle mainHandle = 0;
    std::shared_ptr<memory::MemoryMap> map;
    std::shared_ptr<memory::MemoryApplication> application;
    std::unique_ptr<FrmExportDialog> dialog;
};

} // namespace tarnwick::testing
