// tarnwick2xl-desktop: shows datasets as a map in a window with the export command on its
// toolbar, as the desktop GIS would.

#include "hosts/desktop/DesktopHost.h"
#include "platform/posix/TemporaryFiles.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    using namespace tarnwick::desktop;
    // Qt takes its own options (-platform, -style, ...) out of argv.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kHostTitle));
    // Ctrl-C, a kill or a closed terminal during an export must not leave its temporary behind.
    tarnwick::posix::RemoveTemporariesOnSignals();
    try {
        const DesktopOptions options = ParseDesktopArguments({argv + 1, argv + argc});
        if (options.help) {
            std::cout << kDesktopUsage;
            return kExitDone;
        }
        return RunDesktop(options);
    } catch (const UsageError& error) {
        std::cerr << kHostTitle << ": " << error.what() << "\n\n" << kDesktopUsage;
        return kExitUsage;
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
