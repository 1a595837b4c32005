#pragma once
// The command inside QGIS: one action carrying the command's caption, tooltip and picture,
// enabled as the command's Enabled says. Enabled is asked again, once the events of the moment
// are done, whenever layers are added or removed, the project is read or cleared, or the children
// of the layer tree change; a trigger is the command's OnClick.

#include "platform/IApplication.h"
#include "platform/ICommand.h"

#include <QAction>
#include <QPointer>
#include <memory>
#include <qgsproject.h>

namespace tarnwick::qgis {

class CommandAction {
public:
    // Creates the command through the class factory, hands it an application over the project
    // whose main window is that handle, and asks Enabled for the first time. The action is a
    // child of the parent.
    CommandAction(QgsProject& project, WindowHandle mainWindow, QObject* parent);
    ~CommandAction();
    CommandAction(const CommandAction&) = delete;
    CommandAction& operator=(const CommandAction&) = delete;

    QAction* Action() const { return action_.data(); }
    ICommand& Command() const { return *command_; }
    // Asks Enabled now.
    void Refresh();

private:
    void ScheduleRefresh();

    std::shared_ptr<ICommand> command_;
    QPointer<QAction> action_;
    bool refreshPending_ = false;
    // The context of every connection; they go with it.
    std::unique_ptr<QObject> context_;
};

} // namespace tarnwick::qgis
