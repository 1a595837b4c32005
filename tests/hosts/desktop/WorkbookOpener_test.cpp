/*
 * Puts a small shell script in the place of xdg-open and steers DISPLAY, WAYLAND_DISPLAY and PATH
 * to see when a desktop is recognised and what the opener is asked to open. The script leaves its
 * argument in a file that the test waits for and reads, so no real program is started for the
 * workbook.
 */
#include "hosts/desktop/WorkbookOpener.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace tarnwick::desktop {
namespace {

using tarnwick::testing::ScratchFolder;

// Sets an environment variable for the life of the object; a null value unsets it.
using tarnwick::testing::ScopedEnv;

class WorkbookOpenerTest : public ::testing::Test {
protected:
    WorkbookOpenerTest() {
        // Pointing PATH at one folder or the other decides whether xdg-open is found.
        std::filesystem::create_directory(folder.Path("bin"));
        std::filesystem::create_directory(folder.Path("empty"));
        // The script writes its first argument to "opening" beside itself and then renames that to
        // "opened", so "opened" appears with its whole text in it. It calls mv by its full path
        // because PATH holds nothing but this folder.
        const std::string script = folder.Path("bin/xdg-open");
        // Only itself on the PATH: it needs no other program to say what it was asked to open.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/opening\"\n"
                                 "/bin/mv \"${0%/*}/opening\" \"${0%/*}/opened\"\n";
        // A file without the execute permission could not be run as a command.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ScratchFolder folder;
};

TEST_F(WorkbookOpenerTest, ADesktopIsADisplayAndXdgOpen) {
    struct Case {
        const char* display;
        const char* wayland;
        bool withXdgOpen;
        bool canOpen;
    };
    // Either kind of display is enough, an empty value counts like an unset one, and a display
    // without xdg-open does not do.
    const Case cases[] = {{":0", nullptr, true, true},
                          {nullptr, "wayland-0", true, true},
                          {nullptr, nullptr, true, false},
                          {"", "", true, false},
                          {":0", nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " +
                     (c.wayland ? c.wayland : "-") + (c.withXdgOpen ? " xdg-open" : ""));
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnv path("PATH", folder.Path(c.withXdgOpen ? "bin" : "empty").c_str());
        EXPECT_EQ(DesktopCanOpenFiles(), c.canOpen);
    }
}

TEST_F(WorkbookOpenerTest, OpensTheWorkbookWithXdgOpenWithoutWaiting) {
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv path("PATH", folder.Path("bin").c_str());
    // The blank in the name shows that the path arrives as one argument: split in two, the script
    // would record "/data/roads".
    OpenWorkbookIfPossible("/data/roads export.xls");
    const std::string opened = folder.Path("bin/opened");
    // The call returns before the script has run, so the test polls for the file, up to the
    // default limit of qWaitFor, instead of looking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(opened); }));
    std::ifstream in(opened);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/data/roads export.xls");
}

} // namespace
} // namespace tarnwick::desktop
