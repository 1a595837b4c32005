#include "hosts/qgis/TarnwickPlugin.h"

#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "hosts/qgis/HostPlatform.h"
#include "platform/posix/AvailableCores.h"
#include "platform/qt/QtWindowSystem.h"

#include <qgisinterface.h>
#include <qgsproject.h>

namespace tarnwick::qgis {

TarnwickPlugin::TarnwickPlugin(QgisInterface* iface)
    : QgisPlugin(kPluginName, kPluginDescription, kPluginCategory, identity::kVersionText,
                 QgisPlugin::UI),
      iface_(iface) {}

TarnwickPlugin::~TarnwickPlugin() {
    unload();
}

void TarnwickPlugin::initGui() {
    if (command_) {
        return;
    }
    previous_ = Platform();
    PlatformServices services = MakeQgisPlatform(iface_->messageBar());
    services.exportThreads = posix::AvailableCores();
    auto& windows = static_cast<qt::QtWindowSystem&>(*services.windowSystem);
    const WindowHandle mainWindow = windows.RegisterWindow(iface_->mainWindow());
    InstallPlatform(std::move(services));

    command_ =
        std::make_unique<CommandAction>(*QgsProject::instance(), mainWindow, iface_->mainWindow());
    toolbar_ = iface_->addToolBar(kPluginMenu);
    toolbar_->setObjectName(QStringLiteral("Tarnwick2XlToolBar"));
    toolbar_->addAction(command_->Action());
    iface_->addPluginToVectorMenu(kPluginMenu, command_->Action());
}

void TarnwickPlugin::unload() {
    if (!command_) {
        return;
    }
    if (ExportDialogExists() && ExportDialogInstance().Loaded()) {
        ExportDialogInstance().Unload();
    }
    iface_->removePluginVectorMenu(kPluginMenu, command_->Action());
    delete toolbar_.data();
    command_.reset();
    InstallPlatform(std::move(previous_));
    previous_ = {};
}

} // namespace tarnwick::qgis
