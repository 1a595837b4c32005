#pragma once
// The command's picture as a tool button shows it: the bitmap its Bitmap handle names, with
// magenta, the colour that stands for the background, made transparent.

#include "platform/ICommand.h"

#include <QPixmap>

namespace tarnwick::qgis {

// A null pixmap when the command has no picture or its bytes are not a bitmap.
QPixmap CommandPixmap(ICommand& command);

} // namespace tarnwick::qgis
