#pragma once
// The desktop host's run: the Qt platform installed, the main window over the datasets' map,
// the clicks a script asked for, and the exit status.

#include "hosts/desktop/DesktopMainWindow.h"
#include "hosts/desktop/DesktopOptions.h"
#include "platform/Platform.h"
#include "platform/RunContext.h"
#include "platform/console/ConsoleMessageBox.h"
#include "platform/console/ConsoleRecorder.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnwick::desktop {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDatasetError = 2;

struct DesktopHooks {
    // Sees the platform's services before they are installed; tests put fakes in.
    std::function<void(PlatformServices&)> adjustPlatform{};
    // Opens a workbook the writer saved; by default OpenWorkbookIfPossible.
    std::function<void(const std::string& path)> openWorkbook{};
};

class DesktopSession {
public:
    // The session's run context is bound on the calling thread, Qt's, until it goes away there:
    // every click and event of its windows runs in it.
    explicit DesktopSession(DesktopOptions options, DesktopHooks hooks = {});
    // Closes the windows, then takes the platform away.
    ~DesktopSession();

    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Opens the map and shows the main window, then clicks what the options ask. kExitDone, or
    // kExitDatasetError once a box has told why the map could not be opened.
    int Start();
    // Exists once Start has begun.
    DesktopMainWindow* MainWindow() { return window_.get(); }
    // With exportTo, after Start: clicks Export as the user would. kExitDone when the export's
    // result says its file was written, kExitFailed when it was refused or failed.
    int ExportAsScripted();

private:
    DesktopOptions options_;
    DesktopHooks hooks_;
    RunContext context_;
    RunContextBinding binding_{context_};
    std::unique_ptr<DesktopMainWindow> window_;
    std::shared_ptr<ConsoleRecorder> scriptedReports_;
    std::shared_ptr<ConsoleMessageBox> scriptedBoxes_;
};

// Start, then Qt's event loop until the main window closes.
int RunDesktop(const DesktopOptions& options, DesktopHooks hooks = {});

} // namespace tarnwick::desktop
