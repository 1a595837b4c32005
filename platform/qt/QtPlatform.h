#pragma once
// The platform services of a Qt desktop: the Qt window system with the forms' views,
// message boxes, beep, wait cursor, Save As dialog and recorder, with the POSIX file system, the
// locale's regional settings and the spreadsheet stand-in.

#include "platform/Platform.h"
#include "platform/RegionalSettings.h"
#include "platform/qt/FormView.h"
#include "platform/sheet/SheetApplication.h"

#include <functional>
#include <optional>
#include <string>

namespace tarnwick::qt {

// Every member has an initializer, so that designated initializers may leave any out.
struct QtPlatformOptions {
    // What the spreadsheet stand-in tells the host, such as a saved workbook.
    sheet::SheetEvents sheetEvents{};
    // By default, read from the process environment's locale.
    std::optional<RegionalSettings> regionalSettings{};
    // By default, DefaultReportLogPath().
    std::string reportLogPath{};
    // The folder the Save As dialog opens in, asked each time; none, or "", leaves it to Qt.
    std::function<std::string()> saveFolder{};
    // The windows of the forms; without it, no form has one.
    FormViewMaker formViews{};
};

// windowSystem is a QtWindowSystem, for the host to register its main window with. Each form
// gets a Save As dialog of its own; one recorder serves every caller.
PlatformServices MakeQtPlatform(const QtPlatformOptions& options = {});

} // namespace tarnwick::qt
