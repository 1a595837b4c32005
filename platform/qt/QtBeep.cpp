/*
 * Sounds the desktop's alert through Qt's application class.
 */
#include "platform/qt/QtBeep.h"

#include <QApplication>

namespace tarnwick::qt {

void QtBeep::Beep() {
    QApplication::beep();
}

} // namespace tarnwick::qt
