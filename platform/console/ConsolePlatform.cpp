/*
 * Builds the console objects from the options and then hands the same objects out as services. The
 * struct's typed pointers and the service table share ownership, so what a caller does through a
 * service shows in the concrete object.
 */
#include "platform/console/ConsolePlatform.h"

#include "platform/console/TerminalStream.h"
#include "platform/posix/RegionalSettingsFromLocale.h"

namespace tarnwick {

ConsolePlatform MakeConsolePlatform(const ConsoleOptions& options) {
    // A null stream falls back to standard error.
    std::ostream& out = options.out != nullptr ? *options.out : std::cerr;
    const bool terminal = options.terminal.value_or(IsTerminal(out));

    ConsolePlatform platform;
    platform.windowSystem = std::make_shared<HeadlessWindowSystem>();
    platform.messageBox = std::make_shared<ConsoleMessageBox>(out, options.yesNoAnswer);
    // Quiet is folded into the beep's terminal flag, while the screen gets the two apart.
    platform.beep = std::make_shared<ConsoleBeep>(out, terminal && !options.quiet);
    platform.screen = std::make_shared<ConsoleScreen>(
        out, terminal, options.quiet, std::chrono::steady_clock::now,
        options.escapes.value_or(TerminalTakesEscapes()));
    platform.fileSystem = std::make_shared<PosixFileSystem>();
    platform.commonDialog = std::make_shared<ConsoleCommonDialog>(options.saveAsPath);
    platform.recorder = std::make_shared<ConsoleRecorder>(out);
    platform.recorder->SetLead(options.reportLead);

    PlatformServices& services = platform.services;
    services.windowSystem = platform.windowSystem;
    services.messageBox = platform.messageBox;
    services.beep = platform.beep;
    services.screen = platform.screen;
    services.fileSystem = platform.fileSystem;
    services.regionalSettings =
        options.regionalSettings ? *options.regionalSettings : ReadRegionalSettingsFromLocale();
    // The factories return the one object they captured instead of a new one, so a later form's
    // settings overwrite an earlier form's, and the recorder keeps its reported state across
    // callers.
    services.createCommonDialog = [dialog = platform.commonDialog] { return dialog; };
    services.createCallStackRecorder = [recorder = platform.recorder] { return recorder; };
    return platform;
}

} // namespace tarnwick
