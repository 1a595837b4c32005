/*
 * Builds the surroundings of the command for a test and takes them down again. SetUp binds the run
 * context, makes the window, message bar and project, and fills the context with the plug-in's
 * services, some of them replaced; a test then calls CreateAction once its project is ready.
 */
#include "HostFixture.h"

#include "dialog/FrmExportDialog.h"
#include "hosts/qgis/HostPlatform.h"
#include "platform/qt/QtWindowSystem.h"

#include <QCoreApplication>

namespace tarnwick::qgis::testing {

std::shared_ptr<ConsoleCommonDialog> QgisHost::SaveDialog() {
    // The one object lives until the program ends and is shared by the tests, so an answer set in
    // one test is still there in the next: each export has to set its own.
    static const auto dialog = [] {
        auto made = std::make_shared<ConsoleCommonDialog>();
        made->SetAppendDefaultExt(false);
        return made;
    }();
    return dialog;
}

void QgisHost::SetUp() {
    binding_.emplace(context_);
    mainWindow = std::make_unique<QMainWindow>();
    // The bar is a child of the window and is deleted with it, hence the plain pointer.
    messageBar = new QgsMessageBar(mainWindow.get());
    mainWindow->setCentralWidget(messageBar);
    project = std::make_unique<QgsProject>();
    project->setCrs(QgsCoordinateReferenceSystem("EPSG:3857"));
    PlatformServices services = MakeQgisPlatform(messageBar, *project);
    // The cast relies on MakeQgisPlatform supplying a QtWindowSystem. The handle it gives is what
    // CreateAction passes on, so SetUp must have run before.
    mainWindowHandle =
        static_cast<qt::QtWindowSystem&>(*services.windowSystem).RegisterWindow(mainWindow.get());
    messageBox = std::make_shared<ConsoleMessageBox>(boxes, msgbox::kYes);
    services.messageBox = messageBox;
    services.createCommonDialog = [] { return SaveDialog(); };
    services.regionalSettings = RegionalSettings{};
    context_.services = std::move(services);
}

void QgisHost::CreateAction() {
    action = std::make_unique<CommandAction>(*project, mainWindowHandle, mainWindow.get());
}

void QgisHost::ProcessEvents() {
    QCoreApplication::processEvents();
}

void QgisHost::TearDown() {
    // An open dialog is unloaded first, while the project, the window and the services it was
    // opened with still exist. The action goes next because it was built on a reference to the
    // project.
    if (ExportDialogExists() && ExportDialogInstance().Loaded()) {
        ExportDialogInstance().Unload();
    }
    action.reset();
    project.reset();
    mainWindow.reset();
    context_.services = {};
    binding_.reset();
}

} // namespace tarnwick::qgis::testing
