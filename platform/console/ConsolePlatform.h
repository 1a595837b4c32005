#pragma once
// The platform services of a terminal, for the command-line host and for tests: console message
// boxes, beep, progress bar, Save As answer and recorder, a headless window system, the POSIX
// file system and the locale's regional settings. The concrete objects stay reachable, so the
// host can read what happened (the recorder's report, the boxes shown).

#include "platform/IMessageBox.h"
#include "platform/Platform.h"
#include "platform/RegionalSettings.h"
#include "platform/console/ConsoleBeep.h"
#include "platform/console/ConsoleCommonDialog.h"
#include "platform/console/ConsoleMessageBox.h"
#include "platform/console/ConsoleRecorder.h"
#include "platform/console/ConsoleScreen.h"
#include "platform/console/HeadlessWindowSystem.h"
#include "platform/posix/PosixFileSystem.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

// Every member has an initializer, so that designated initializers may leave any out.
struct ConsoleOptions {
    // Where boxes, reports and the progress bar go; it must outlive the platform.
    std::ostream* out = &std::cerr;
    // Whether out is a terminal; by default, what its descriptor says (false for other streams).
    std::optional<bool> terminal{};
    // Whether that terminal takes escape sequences; by default, what TERM says.
    std::optional<bool> escapes{};
    // No progress bar and no bell.
    bool quiet = false;
    // The user's answer to every Yes/No box.
    int32_t yesNoAnswer = msgbox::kNo;
    // The user's answer to the Save As dialog; empty stands for Cancel.
    std::string saveAsPath{};
    // When not empty, the line before each report: this, ": " and the error's description.
    std::string reportLead{};
    // By default, read from the process environment's locale.
    std::optional<RegionalSettings> regionalSettings{};
};

struct ConsolePlatform {
    PlatformServices services;
    std::shared_ptr<HeadlessWindowSystem> windowSystem;
    std::shared_ptr<ConsoleMessageBox> messageBox;
    std::shared_ptr<ConsoleBeep> beep;
    std::shared_ptr<ConsoleScreen> screen;
    std::shared_ptr<PosixFileSystem> fileSystem;
    // The one control handed to every form that asks, so that what a form set stays readable.
    std::shared_ptr<ConsoleCommonDialog> commonDialog;
    // The one recorder handed to every caller; Reported() decides the host's exit status.
    std::shared_ptr<ConsoleRecorder> recorder;
};

// services.createExcelApplication is left empty for the host to fill.
ConsolePlatform MakeConsolePlatform(const ConsoleOptions& options = {});

} // namespace tarnwick
