// tarnwick2xl-desktop: shows datasets as a map in a window with the export command on its
// toolbar, as the desktop GIS would.

#include "command/Identity.h"
#include "hosts/desktop/DesktopHost.h"
#include "platform/posix/TemporaryFiles.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Whether Qt can find a screen to start on; without one it aborts before a word is said.
bool DisplayMayBeReached(const std::vector<std::string>& arguments) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "-platform" || argument.starts_with("-platform=");
    });
}

// Help and the version on standard output; false when the options ask for neither.
bool TellHelpOrVersion(const tarnwick::desktop::DesktopOptions& options) {
    if (options.help) {
        std::cout << tarnwick::desktop::kDesktopUsage;
    } else if (options.version) {
        std::cout << tarnwick::desktop::kHostTitle << " " << tarnwick::identity::kVersionText
                  << "\n";
    }
    return options.help || options.version;
}

int TellUsageError(const std::string& reason) {
    std::cerr << tarnwick::desktop::kHostTitle << ": " << reason << "\nTry '"
              << tarnwick::desktop::kHostTitle << " --help' for more information.\n";
    return tarnwick::desktop::kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::desktop;
    // Help, the version and a mistake on the command line need no display, so they are told
    // before Qt starts. Qt's own options (-platform, -style, ...) are not known here: a command
    // line refused now is read again once Qt has taken them out.
    const std::vector<std::string> given(argv + 1, argv + argc);
    std::string refusal;
    try {
        if (TellHelpOrVersion(ParseDesktopArguments(given))) {
            return kExitDone;
        }
    } catch (const UsageError& error) {
        refusal = error.what();
    }
    if (!DisplayMayBeReached(given)) {
        if (!refusal.empty()) {
            return TellUsageError(refusal);
        }
        std::cerr << kHostTitle
                  << ": no display to show the map on (DISPLAY is not set); the command-line "
                     "host, tarnwick2xl, needs none\n";
        return kExitFailed;
    }
    // Qt takes its own options (-platform, -style, ...) out of argv.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kHostTitle));
    // Ctrl-C, a kill or a closed terminal during an export must not leave its temporary behind.
    tarnwick::posix::RemoveTemporariesOnSignals();
    try {
        const DesktopOptions options = ParseDesktopArguments({argv + 1, argv + argc});
        if (!options.exportTo.empty()) {
            // A scripted export ends when its file is written: a signal after that is too late.
            tarnwick::posix::RemoveTemporariesOnSignals(tarnwick::posix::AfterOutput::FinishRun);
        }
        return TellHelpOrVersion(options) ? kExitDone : RunDesktop(options);
    } catch (const UsageError& error) {
        return TellUsageError(error.what());
    } catch (...) {
        std::string description = "unexpected failure";
        try {
            throw;
        } catch (const std::exception& error) {
            description += std::string(": ") + error.what();
        } catch (...) {
        }
        std::cerr << kHostTitle << ": " << description << "\n";
        QMessageBox::critical(nullptr, QString::fromLatin1(kHostTitle),
                              QString::fromStdString(description));
        return kExitFailed;
    }
}
