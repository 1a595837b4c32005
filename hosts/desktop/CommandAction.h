#pragma once
// The command as a toolbar button of the host: its picture (magenta is transparent, as the host's
// toolbars draw command bitmaps), caption and tooltip, enabled as often as the host asks it.

#include "platform/ICommand.h"

#include <QAction>
#include <QIcon>
#include <cstdint>
#include <memory>
#include <span>

namespace tarnwick::desktop {

// The icon of a .bmp file's bytes, with its magenta pixels transparent; a null icon for bytes
// that are no bitmap.
QIcon CommandIcon(std::span<const uint8_t> bitmap);

class CommandAction {
public:
    // The action belongs to the parent; a click runs the command's OnClick.
    CommandAction(std::shared_ptr<ICommand> command, QObject* parent);

    QAction& Action() { return *action_; }
    ICommand& Command() { return *command_; }
    // Asks the command whether it is enabled, as the host does whenever the map changes.
    void Refresh();

private:
    std::shared_ptr<ICommand> command_;
    QAction* action_;
};

} // namespace tarnwick::desktop
