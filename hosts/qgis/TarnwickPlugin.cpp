/*
 * Builds the run context, services, command, toolbar and menu entries on loading, and takes them
 * down on unloading. A set command_ marks the plug-in as loaded: initGui returns at once when it
 * is set, unload when it is not, so a repeated call of either does nothing. The context is bound
 * and given its services before the command is created, and it outlives the command.
 */
#include "hosts/qgis/TarnwickPlugin.h"

#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "hosts/qgis/HostPlatform.h"
#include "platform/geometry/EllipsoidalMeasureService.h"
#include "platform/posix/AvailableCores.h"
#include "platform/qt/QtWindowSystem.h"

#include <qgisinterface.h>
#include <qgsproject.h>
#include <qgssettings.h>

namespace tarnwick::qgis {

TarnwickPlugin::TarnwickPlugin(QgisInterface* iface)
    : QgisPlugin(kPluginName, kPluginDescription, kPluginCategory, identity::kVersionText,
                 QgisPlugin::UI),
      iface_(iface) {}

TarnwickPlugin::~TarnwickPlugin() {
    // Covers deletion without an earlier unload; after one, this returns at once.
    unload();
}

void TarnwickPlugin::initGui() {
    if (command_) {
        return;
    }
    context_ = std::make_unique<RunContext>();
    binding_.emplace(*context_);
    PlatformServices services = MakeQgisPlatform(iface_->messageBar(), *QgsProject::instance());
    services.exportThreads = posix::AvailableCores();
    // The cast relies on MakeQgisPlatform supplying a QtWindowSystem. The window is registered
    // here because the services are moved into the context below.
    auto& windows = static_cast<qt::QtWindowSystem&>(*services.windowSystem);
    const WindowHandle mainWindow = windows.RegisterWindow(iface_->mainWindow());
    // Off unless the user turned it on, in this session or an earlier one.
    services.extraMeasures.ellipsoidal =
        QgsSettings().value(QString::fromLatin1(kEllipsoidalMeasuresSetting), false).toBool();
    services.createEllipsoidalMeasures = geometry::MakeEllipsoidalMeasures;
    context_->services = std::move(services);

    command_ =
        std::make_unique<CommandAction>(*QgsProject::instance(), mainWindow, iface_->mainWindow());
    toolbar_ = iface_->addToolBar(kPluginMenu);
    toolbar_->setObjectName(QStringLiteral("Tarnwick2XlToolBar"));
    toolbar_->addAction(command_->Action());
    iface_->addPluginToVectorMenu(kPluginMenu, command_->Action());

    ellipsoidal_ = new QAction(QString::fromLatin1(kEllipsoidalMeasuresText), iface_->mainWindow());
    ellipsoidal_->setObjectName(QStringLiteral("Tarnwick2XlEllipsoidalMeasures"));
    ellipsoidal_->setCheckable(true);
    ellipsoidal_->setChecked(context_->services.extraMeasures.ellipsoidal);
    ellipsoidal_->setToolTip(QStringLiteral(
        "Area in square metres and Perimeter in metres on the ellipsoid of the project CRS's "
        "datum, whatever its projection"));
    // Connected after setChecked, so restoring the remembered state does not write the setting
    // again. The lambda keeps a bare pointer to the context, so this action has to be deleted
    // before context_ is reset, as unload does.
    QObject::connect(ellipsoidal_.data(), &QAction::toggled, [context = context_.get()](bool on) {
        context->services.extraMeasures.ellipsoidal = on;
        QgsSettings().setValue(QString::fromLatin1(kEllipsoidalMeasuresSetting), on);
    });
    iface_->addPluginToVectorMenu(kPluginMenu, ellipsoidal_.data());
}

void TarnwickPlugin::unload() {
    if (!command_) {
        return;
    }
    // The dialog is closed first, while the command, the binding and the services still exist.
    if (ExportDialogExists() && ExportDialogInstance().Loaded()) {
        ExportDialogInstance().Unload();
    }
    // Menu entries are removed while their actions are alive; resetting command_ deletes the
    // command's action.
    iface_->removePluginVectorMenu(kPluginMenu, command_->Action());
    if (ellipsoidal_) {
        iface_->removePluginVectorMenu(kPluginMenu, ellipsoidal_.data());
        delete ellipsoidal_.data();
    }
    delete toolbar_.data();
    command_.reset();
    // The binding was made on the context, so it ends before the context is destroyed.
    binding_.reset();
    context_.reset();
}

} // namespace tarnwick::qgis
