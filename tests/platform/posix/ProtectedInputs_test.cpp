#include "platform/posix/ProtectedInputs.h"
#include "tests/platform/posix/TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteFile;

class ProtectedInputs : public ::testing::Test {
protected:
    void SetUp() override {
        data = folder / "wells.gpkg";
        journal = data + "-wal";
        WriteFile(data, "a dataset");
        fs::create_directory(folder / "sub");
        posix::ProtectInputs({data, journal});
    }
    void TearDown() override { posix::ProtectInputs({}); }

    TempFolder folder;
    std::string data;
    std::string journal; // not there yet: SQLite makes it while the dataset is open
};

// Every name that leads to a protected file, or to where one will be, gives that input's name.
TEST_F(ProtectedInputs, EveryWayToAnInputIsFound) {
    fs::create_hard_link(data, folder / "hard-link");
    fs::create_symlink("../wells.gpkg", folder / "sub/link");
    fs::create_symlink("sub/link", folder / "link-to-link");
    fs::create_symlink("wells.gpkg-wal", folder / "link-to-journal");
    const struct {
        std::string output;
        std::string input;
    } cases[] = {
        {data, data},
        {folder / "sub/../wells.gpkg", data},
        {folder / "hard-link", data},
        {folder / "sub/link", data},
        {folder / "link-to-link", data},
        {journal, journal},
        {folder / "sub/../wells.gpkg-wal", journal},
        {folder / "link-to-journal", journal},
        {folder / "wells.gpkg-shm", ""},
        {folder / "sub/wells.gpkg", ""},
        {folder / "report.txt", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(posix::ProtectedInputAt(c.output), c.input) << c.output;
    }
}

// A file made after it was protected is still known by its name; a relative name is the same file
// as its absolute one.
TEST_F(ProtectedInputs, FileThatAppearsLaterAndRelativeNamesAreFound) {
    WriteFile(journal, "a transaction");
    EXPECT_EQ(posix::ProtectedInputAt(journal), journal);
    const std::string previous = fs::current_path();
    fs::current_path(folder / "sub");
    EXPECT_EQ(posix::ProtectedInputAt("../wells.gpkg"), data);
    posix::ProtectInputs({"../wells.gpkg"});
    EXPECT_EQ(posix::ProtectedInputAt(data), "../wells.gpkg");
    fs::current_path(previous);
}

// Standard output that the shell opened onto an input (`>> wells.gpkg`) is that input, named
// "-" or /dev/stdout; onto another file it is none.
TEST_F(ProtectedInputs, StandardOutputOpenedOntoAnInputIsFound) {
    const auto onStandardOutput = [](const std::string& file) {
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int opened = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        ::dup2(opened, STDOUT_FILENO);
        ::close(opened);
        std::vector<std::string> found{posix::ProtectedInputAt("-"),
                                       posix::ProtectedInputAt("/dev/stdout")};
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        return found;
    };
    EXPECT_EQ(onStandardOutput(data), (std::vector<std::string>{data, data}));
    EXPECT_EQ(onStandardOutput(folder / "report.txt"), (std::vector<std::string>{"", ""}));
}

// Each host's call names the whole set: the inputs of an earlier run are no longer protected.
TEST_F(ProtectedInputs, ProtectingReplacesTheEarlierSet) {
    const std::string other = folder / "other.shp";
    WriteFile(other, "another dataset");
    posix::ProtectInputs({other});
    EXPECT_EQ(posix::ProtectedInputAt(data), "");
    EXPECT_EQ(posix::ProtectedInputAt(other), other);
}

} // namespace
} // namespace tarnwick
