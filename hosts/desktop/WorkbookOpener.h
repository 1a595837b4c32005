#pragma once
// Opening a saved workbook for the user, in place of the spreadsheet application that the
// desktop GIS would leave on screen with it: xdg-open, when there is a desktop to open it on.

#include <functional>
#include <string>

namespace tarnwick::desktop {

// A display (DISPLAY or WAYLAND_DISPLAY set) and xdg-open on the PATH.
bool DesktopCanOpenFiles();

// Starts xdg-open on the file without waiting for it; false when it could not be started.
bool OpenOnDesktop(const std::string& path);

// Opens the file when DesktopCanOpenFiles, and otherwise leaves it.
void OpenWorkbookIfPossible(const std::string& path);

} // namespace tarnwick::desktop
