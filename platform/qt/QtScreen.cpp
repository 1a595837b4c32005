/*
 * Shows a wait cursor during long work and keeps the windows painted meanwhile. SetMousePointer
 * switches the cursor, and Progress, called as the work goes on, runs the repaint callback once
 * enough time has passed.
 */
#include "platform/qt/QtScreen.h"

#include <QApplication>
#include <QEventLoop>

namespace tarnwick::qt {

namespace {

void RepaintPendingWindows() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QtScreen::QtScreen(Clock clock, Repaint repaint)
    : clock_(std::move(clock)), repaint_(repaint ? std::move(repaint) : RepaintPendingWindows) {}

QtScreen::~QtScreen() {
    // The application may already be gone when the platform dies with its thread.
    if (QApplication::instance() != nullptr) {
        RestoreCursor();
    }
}

void QtScreen::SetMousePointer(int16_t pointer) {
    pointer_ = pointer;
    if (pointer == pointer::kHourglass) {
        // Qt keeps override cursors on a stack, so a second hourglass must not push another one
        // that a single restore would leave behind.
        if (!cursorSet_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            cursorSet_ = true;
            lastRepaint_ = clock_();
        }
        return;
    }
    RestoreCursor();
}

void QtScreen::Progress(int64_t) {
    if (pointer_ != pointer::kHourglass) {
        return;
    }
    const auto now = clock_();
    if (now - lastRepaint_ < kRepaintInterval) {
        return;
    }
    // Stamped before repainting, so a Progress call made from within the repaint returns early.
    lastRepaint_ = now;
    repaint_();
}

void QtScreen::RestoreCursor() {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
}

} // namespace tarnwick::qt
