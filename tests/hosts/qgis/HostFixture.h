#pragma once
// The plug-in's pieces as QGIS puts them together, without QGIS's main window: a main window of
// our own registered with the Qt window system, the command's action over a project built in the
// test, and the platform of the plug-in with two stand-ins for the user: message boxes are
// written to a text (Yes/No answered Yes) and the Save As dialog answers with a path the test
// sets.

#include "hosts/qgis/CommandAction.h"
#include "hosts/qgis/QgisRecorder.h"
#include "platform/RunContext.h"
#include "platform/console/ConsoleCommonDialog.h"
#include "platform/console/ConsoleMessageBox.h"

#include <QMainWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qgsmessagebar.h>
#include <qgsproject.h>
#include <sstream>

namespace tarnwick::qgis::testing {

class QgisHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the action over the project, as the plug-in does when QGIS loads it.
    void CreateAction();
    // Lets the action hear what the project did.
    static void ProcessEvents();

    std::ostringstream boxes;
    std::shared_ptr<ConsoleMessageBox> messageBox;
    // The one Save As control of the program: the dialog keeps the first it is given.
    static std::shared_ptr<ConsoleCommonDialog> SaveDialog();
    std::unique_ptr<QMainWindow> mainWindow;
    QgsMessageBar* messageBar = nullptr;
    WindowHandle mainWindowHandle = 0;
    std::unique_ptr<QgsProject> project;
    std::unique_ptr<CommandAction> action;

private:
    // Bound from SetUp to TearDown, as the plug-in binds its own from initGui to unload.
    RunContext context_;
    std::optional<RunContextBinding> binding_;
};

} // namespace tarnwick::qgis::testing
