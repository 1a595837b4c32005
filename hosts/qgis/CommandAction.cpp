/*
 * Ties one command object to one QAction. A click goes straight to OnClick, while project and
 * layer tree signals lead to a postponed Refresh that copies Enabled onto the action. The
 * connections and the timer have context_ as their receiver, so destroying it cuts them all off.
 */
#include "hosts/qgis/CommandAction.h"

#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "hosts/qgis/CommandPicture.h"
#include "platform/qgis/QgisApplication.h"

#include <QTimer>
#include <qgslayertree.h>

namespace tarnwick::qgis {

CommandAction::CommandAction(QgsProject& project, WindowHandle mainWindow, QObject* parent)
    : command_(CreateObject(identity::kProgId)), context_(std::make_unique<QObject>()) {
    action_ = new QAction(QIcon(CommandPixmap(*command_)),
                          QString::fromStdString(command_->Caption()), parent);
    action_->setObjectName(QString::fromStdString(command_->Name()));
    action_->setToolTip(QString::fromStdString(command_->Tooltip()));
    action_->setStatusTip(QString::fromStdString(command_->Message()));
    // Comes before the connections and the first Refresh, so the command has its application
    // before OnClick or Enabled is called.
    command_->OnCreate(std::make_shared<QgisApplication>(project, mainWindow));

    QObject* context = context_.get();
    QObject::connect(action_, &QAction::triggered, context, [this] { command_->OnClick(); });
    const auto schedule = [this] { ScheduleRefresh(); };
    QObject::connect(&project, &QgsProject::layersAdded, context, schedule);
    QObject::connect(&project, &QgsProject::layersRemoved, context, schedule);
    QObject::connect(&project, &QgsProject::readProject, context, schedule);
    QObject::connect(&project, &QgsProject::cleared, context, schedule);
    QgsLayerTree* root = project.layerTreeRoot();
    QObject::connect(root, &QgsLayerTreeNode::addedChildren, context, schedule);
    QObject::connect(root, &QgsLayerTreeNode::removedChildren, context, schedule);
    Refresh();
}

// The context goes first, so no signal or waiting timer can reach a half-destroyed object. If the
// parent has already deleted the action, the QPointer is null and the delete does nothing.
CommandAction::~CommandAction() {
    context_.reset();
    delete action_.data();
}

// Folds a burst of signals into one Refresh: if 20 arrive before the event loop runs again, the
// first starts the timer and the other 19 return.
void CommandAction::ScheduleRefresh() {
    if (refreshPending_) {
        return;
    }
    refreshPending_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        // Cleared before Refresh, so a change signalled while Enabled runs schedules another
        // round.
        refreshPending_ = false;
        Refresh();
    });
}

void CommandAction::Refresh() {
    const bool enabled = command_->Enabled();
    if (!action_.isNull()) {
        action_->setEnabled(enabled);
    }
}

} // namespace tarnwick::qgis
