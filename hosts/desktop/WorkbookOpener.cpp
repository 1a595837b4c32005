/*
 * Hands a saved workbook to xdg-open as a detached process, provided a display variable is set and
 * the program is found; a failed start ends in a logged warning, not an error.
 */
#include "hosts/desktop/WorkbookOpener.h"

#include "platform/qt/QtText.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

namespace tarnwick::desktop {

namespace {

// A variable set to an empty string counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool DesktopCanOpenFiles() {
    return (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) &&
           !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool OpenOnDesktop(const std::string& path) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {qt::ToQString(path)});
}

void OpenWorkbookIfPossible(const std::string& path) {
    if (DesktopCanOpenFiles() && !OpenOnDesktop(path)) {
        qWarning("xdg-open could not be started for %s", path.c_str());
    }
}

} // namespace tarnwick::desktop
