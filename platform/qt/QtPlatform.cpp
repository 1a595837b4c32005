/*
 * Puts together the services of a Qt desktop in one call. Objects shared for the whole run are
 * made at once, while dialogs, the recorder and spreadsheet applications are handed out by
 * functions that run when asked and use settings copied out of the options.
 */
#include "platform/qt/QtPlatform.h"

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/RegionalSettingsFromLocale.h"
#include "platform/qt/QtBeep.h"
#include "platform/qt/QtCommonDialog.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtRecorder.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/QtWindowSystem.h"

namespace tarnwick::qt {

PlatformServices MakeQtPlatform(const QtPlatformOptions& options) {
    PlatformServices services;
    services.windowSystem = std::make_shared<QtWindowSystem>(options.formViews);
    services.messageBox = std::make_shared<QtMessageBox>();
    services.beep = std::make_shared<QtBeep>();
    services.screen = std::make_shared<QtScreen>();
    services.fileSystem = std::make_shared<PosixFileSystem>();
    services.regionalSettings =
        options.regionalSettings ? *options.regionalSettings : ReadRegionalSettingsFromLocale();
    // Holds its own copy of the folder function, because the options may be a temporary that is
    // gone by the time a dialog is asked for.
    services.createCommonDialog = [folder = options.saveFolder] {
        return std::make_shared<QtCommonDialog>(folder);
    };
    auto recorder = std::make_shared<QtRecorder>(
        options.reportLogPath.empty() ? DefaultReportLogPath() : options.reportLogPath);
    services.createCallStackRecorder = [recorder] { return recorder; };
    services.createExcelApplication = [events = options.sheetEvents] {
        return sheet::CreateSheetApplication(events);
    };
    return services;
}

} // namespace tarnwick::qt
