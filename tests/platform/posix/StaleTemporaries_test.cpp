#include "platform/posix/StaleTemporaries.h"
#include "tests/platform/posix/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteFile;

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

pid_t GonePid() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Only the target's own temporaries of processes that are gone go, its name cut where it had to
// be; one a process still holds locked stays (its writer may be in another PID namespace), and
// so do the temporaries of live processes, of other targets and what is not a temporary.
TEST(StaleTemporaries, OnlyTheTargetsOwnOfProcessesGoneAreRemoved) {
    TempFolder folder;
    const std::string gone = std::to_string(GonePid());
    const std::string live = std::to_string(::getpid());
    const std::string longName(300, 'n');
    const long limit = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
    const std::string suffix = std::string(posix::kSavingMark) + gone + "-5-0";
    const std::string cut =
        "." + longName.substr(0, static_cast<size_t>(limit) - 1 - suffix.size());
    const std::vector<std::string> removed{".out.txt.saving-" + gone + "-5-0",
                                           ".out.txt.saving-" + gone + "-77-3", cut + suffix};
    const std::vector<std::string> kept{
        ".out.txt.saving-" + live + "-5-0",   ".out.txt.saving-" + gone + "-9-0",
        ".other.txt.saving-" + gone + "-5-0", ".out.txt.saving-x-5-0",
        "out.txt.saving-" + gone + "-5-0",    "out.txt"};
    for (const auto& names : {removed, kept}) {
        for (const std::string& name : names) {
            WriteFile(folder / name, "x");
        }
    }
    const int locked = ::open((folder / kept[1]).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    posix::RemoveStaleTemporaries(folder.Path(), "out.txt");
    posix::RemoveStaleTemporaries(folder.Path(), longName);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(folder.Path()), expected);
    ::close(locked);
}

} // namespace
} // namespace tarnwick
