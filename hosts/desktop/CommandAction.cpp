/*
 * Puts a command behind a QAction. Texts and picture are read once, at construction, while the
 * enabled state is asked for at each Refresh; until the first one the action keeps Qt's default,
 * enabled.
 */
#include "hosts/desktop/CommandAction.h"

#include "command/ClsTarnwickProp2Xl.h"
#include "platform/qt/QtText.h"

#include <QBitmap>
#include <QPixmap>
#include <exception>

namespace tarnwick::desktop {

QIcon CommandIcon(std::span<const uint8_t> bitmap) {
    QPixmap pixmap;
    if (bitmap.empty() ||
        !pixmap.loadFromData(bitmap.data(), static_cast<uint>(bitmap.size()), "BMP")) {
        return {};
    }
    // Only exact magenta becomes transparent: a pixel of (254, 0, 255) stays visible.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    return QIcon(pixmap);
}

// The click handler holds its own shared pointer, because the parent may keep the action alive
// after this wrapper has gone.
CommandAction::CommandAction(std::shared_ptr<ICommand> command, QObject* parent)
    : command_(std::move(command)), action_(new QAction(parent)) {
    action_->setObjectName(qt::ToQString(command_->Name()));
    action_->setText(qt::ToQString(command_->Caption()));
    action_->setToolTip(qt::ToQString(command_->Tooltip()));
    action_->setStatusTip(qt::ToQString(command_->Message()));
    action_->setIcon(CommandIcon(PictureBytes(command_->Bitmap())));
    // The command shows its own errors; nothing may leave a Qt handler.
    QObject::connect(action_, &QAction::triggered, action_, [command = command_] {
        try {
            command->OnClick();
        } catch (const std::exception& error) {
            qWarning("%s", error.what());
        } catch (...) {
            qWarning("The command's click failed.");
        }
    });
}

void CommandAction::Refresh() {
    action_->setEnabled(command_->Enabled());
}

} // namespace tarnwick::desktop
