// tarnwick2xl: exports a layer of any GIS dataset to a workbook, an XML or a text file.

#include "hosts/cli/CliRun.h"
#include "platform/posix/TemporaryFiles.h"

#include <csignal>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    using namespace tarnwick::cli;
    // A reader that went away, or a file size limit reached, must end in a failed write that is
    // reported, not in a silent death that leaves a partial file behind.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C or a kill while a file is written must not leave its temporary file behind; once
    // the file is whole in its place, the run ends as done.
    tarnwick::posix::RemoveTemporariesOnSignals(tarnwick::posix::AfterOutput::FinishRun);
    try {
        const CliOptions options = ParseCommandLine({argv + 1, argv + argc});
        return RunCli(options, std::cout, std::cerr);
    } catch (const UsageError& error) {
        std::cerr << "tarnwick2xl: " << error.what()
                  << "\nTry 'tarnwick2xl --help' for more information.\n";
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "tarnwick2xl: unexpected failure: " << error.what() << "\n";
        return kExitFailed;
    } catch (...) {
        std::cerr << "tarnwick2xl: unexpected failure\n";
        return kExitFailed;
    }
}
