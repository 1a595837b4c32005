// The real executable: what it says and the status it ends with when it opens no window.

#include "hosts/desktop/DesktopHost.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace tarnwick::desktop {
namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunDesktopExecutable(const std::string& arguments) {
    tarnwick::testing::ScratchFolder folder;
    const std::string out = folder.Path("out");
    const std::string err = folder.Path("err");
    // A desktop session has its runtime folder; without one, Qt says so on standard error.
    const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + folder.Path("") +
                                " " + TARNWICK_DESKTOP_EXE + " " + arguments + " >" + out + " 2>" +
                                err;
    const int raw = std::system(command.c_str());
    auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

TEST(DesktopExecutable, HelpGoesToStandardOutputWithStatus0) {
    const Outcome outcome = RunDesktopExecutable("--help");
    EXPECT_EQ(outcome.status, kExitDone);
    EXPECT_EQ(outcome.out, kDesktopUsage);
    EXPECT_EQ(outcome.err, "");
}

TEST(DesktopExecutable, AWrongCommandLineIsToldWithTheUsageAndStatus2) {
    const Outcome withoutDataset = RunDesktopExecutable("--open-dialog");
    EXPECT_EQ(withoutDataset.status, kExitUsage);
    EXPECT_EQ(withoutDataset.err,
              std::string("tarnwick2xl-desktop: no dataset given\n\n") + kDesktopUsage);
    EXPECT_EQ(withoutDataset.out, "");

    const Outcome unknown = RunDesktopExecutable("a.gpkg --layers");
    EXPECT_EQ(unknown.status, kExitUsage);
    const std::string told = "tarnwick2xl-desktop: unknown option --layers\n";
    EXPECT_EQ(unknown.err.substr(0, told.size()), told);
}

} // namespace
} // namespace tarnwick::desktop
