/*
 * Checks PosixFileSystem against real entries on disk: Dir, which answers the name of a file an
 * output would replace or an empty string, and OpenForOutput, which makes or replaces the file
 * only when the output is closed. The Dir tests read one folder that is built once for each suite
 * and not changed afterwards. The failure tests get a fresh folder each and compare the number of
 * the raised error. Some cases use entries under /dev and /sys, so the tests rely on a Linux
 * system.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/platform/posix/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Raises the error or fails the test; the error is returned for further checks.
template <class Action> Error CaughtError(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error was raised";
    // Needed only to return something after the failure is recorded; its number 0 then fails the
    // caller's comparison too.
    return Error(0, "", "");
}

// A folder with one of each kind of entry the lookup must tell apart.
class PosixFileSystemFolder : public ::testing::Test {
protected:
    // Runs once for each suite that uses this fixture, so the parameterized suite derived from it
    // builds a folder of its own. The tests share that folder and must leave it as it is.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const TempFolder& f = *folder_;
        // The names with brackets and a star are ordinary file names here. They show that Dir
        // takes its argument literally and not as a pattern.
        for (const char* name : {"report.txt", "a.csv", ".hidden.txt", "[x].txt", "*.txt"}) {
            WriteFile(f / name, "x");
        }
        std::filesystem::create_directory(f / "sub");
        WriteFile(f / "sub/inner.txt", "x");
        std::filesystem::create_directory(f / "subfolder.txt");
        // Link targets are relative and are resolved from the folder that holds the link, so they
        // work wherever the test folder lies.
        std::filesystem::create_symlink("report.txt", f / "link.txt");
        std::filesystem::create_symlink("missing.txt", f / "dangling.txt");
        std::filesystem::create_symlink("sub", f / "sublink.txt");
        ASSERT_EQ(::mkfifo((f / "fifo.txt").c_str(), 0600), 0);
        MakeSocket(f / "socket.txt");
    }
    static void TearDownTestSuite() {
        delete folder_;
        // Cleared because the next suite stores its own folder in the same static pointer.
        folder_ = nullptr;
    }
    // Binding a Unix socket makes an entry in the file system that stays after the descriptor is
    // closed, and that entry is all the lookup needs.
    static void MakeSocket(const std::string& path) {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must be shorter than the field, not equal to it: the address was zeroed, so the
        // byte after the copied text serves as the terminator.
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(s);
    }

    static TempFolder* folder_;
    PosixFileSystem fileSystem_;
};

TempFolder* PosixFileSystemFolder::folder_ = nullptr;

struct DirCase {
    const char* name;
    // Under the test folder unless it begins with "/".
    const char* path;
    // Empty when Dir should find no file that an output would replace.
    const char* expected;
};

void PrintTo(const DirCase& c, std::ostream* out) {
    *out << c.name << " (" << c.path << ")";
}

class PosixFileSystemDir : public PosixFileSystemFolder,
                           public ::testing::WithParamInterface<DirCase> {};

TEST_P(PosixFileSystemDir, AnswersTheNameOfAFileAnOutputWouldReplace) {
    const DirCase& c = GetParam();
    const std::string path = c.path[0] == '/' ? c.path : *folder_ / c.path;
    EXPECT_EQ(fileSystem_.Dir(path), c.expected);
}

// Links are judged by what they lead to but answered by their own name. A dangling link counts as
// a file, since writing through it would create its target. Folders, pipes, sockets and devices
// give an empty answer, and so does a path whose folder is missing: that is not an error.
INSTANTIATE_TEST_SUITE_P(
    Entries, PosixFileSystemDir,
    ::testing::Values(
        DirCase{"OrdinaryFile", "report.txt", "report.txt"},
        DirCase{"MissingFile", "missing.txt", ""}, DirCase{"LetterCaseCounts", "Report.txt", ""},
        DirCase{"HiddenFile", ".hidden.txt", ".hidden.txt"},
        DirCase{"StarIsACharacter", "*.txt", "*.txt"}, DirCase{"StarMatchesNothing", "*.csv", ""},
        DirCase{"QuestionMarkMatchesNothing", "?.csv", ""},
        DirCase{"Brackets", "[x].txt", "[x].txt"}, DirCase{"Folder", "subfolder.txt", ""},
        DirCase{"LinkToFile", "link.txt", "link.txt"},
        DirCase{"DanglingLinkWouldCreateItsTarget", "dangling.txt", "dangling.txt"},
        DirCase{"LinkToFolder", "sublink.txt", ""}, DirCase{"Fifo", "fifo.txt", ""},
        DirCase{"Socket", "socket.txt", ""},
        DirCase{"FileInSubfolder", "sub/inner.txt", "inner.txt"},
        DirCase{"FolderWithSlash", "sub/", ""}, DirCase{"MissingFolder", "nowhere/report.txt", ""},
        DirCase{"FileAsFolder", "report.txt/x", ""}, DirCase{"NullDevice", "/dev/null", ""},
        DirCase{"StandardOutput", "/dev/stdout", ""}, DirCase{"Device", "/dev/full", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PosixFileSystemFolder, DirWithoutFolderLooksInTheWorkingFolder) {
    // The working folder belongs to the whole process, so both answers are collected first and the
    // old folder is restored before anything is compared.
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_->Path());
    const std::string byName = fileSystem_.Dir("report.txt");
    const std::string hidden = fileSystem_.Dir(".hidden.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(byName, "report.txt");
    EXPECT_EQ(hidden, ".hidden.txt");
}

// An empty answer already means that nothing was found, so names that no file can have must raise
// an error instead.
TEST(PosixFileSystem, DirRaisesBadFileNameForNamesNoFileCanHave) {
    PosixFileSystem fileSystem;
    EXPECT_EQ(CaughtError([&] { fileSystem.Dir(""); }).Number(), errors::kBadFileName);
    EXPECT_EQ(CaughtError([&] { fileSystem.Dir(std::string("a\0b", 3)); }).Number(),
              errors::kBadFileName);
}

struct FailureCase {
    const char* name;
    // "%" stands for a fresh test folder holding the file "file.txt" and the folder "sub".
    const char* path;
    int32_t number;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name << " (" << c.path << ")";
}

// Only a leading "%" is replaced: "%/sub" becomes the folder's path followed by "/sub", while
// "/dev/full" and the empty name pass unchanged.
std::string InFolder(const TempFolder& folder, const char* path) {
    std::string result = path;
    if (result.starts_with('%')) {
        result = folder.Path() + result.substr(1);
    }
    return result;
}

// The folder is an ordinary member here, so each test gets a new one and nothing a failed opening
// leaves behind can affect another case.
class PosixFileSystemFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        WriteFile(folder_ / "file.txt", "x");
        std::filesystem::create_directory(folder_ / "sub");
    }
    // The error raised, checked to name the path.
    template <class Action> Error Raised(Action action) {
        const std::string path = InFolder(folder_, GetParam().path);
        Error error = CaughtError([&] { action(path); });
        // An empty path has nothing to look for in the description. Others are searched for with
        // their quotes, so a message that names just the parent folder does not pass.
        if (!path.empty()) {
            EXPECT_NE(error.Description().find("'" + path + "'"), std::string::npos)
                << error.Description();
        }
        return error;
    }

    TempFolder folder_;
    PosixFileSystem fileSystem_;
};

class PosixFileSystemOpenForOutput : public PosixFileSystemFailure {};

TEST_P(PosixFileSystemOpenForOutput, RaisesANumberedErrorNamingThePath) {
    EXPECT_EQ(
        Raised([&](const std::string& path) { fileSystem_.OpenForOutput(path, true); }).Number(),
        GetParam().number);
}

// Root may write anywhere a folder's permissions guard, so sysfs, which refuses new files to
// everyone, stands in for a read-only folder.
INSTANTIATE_TEST_SUITE_P(
    Failures, PosixFileSystemOpenForOutput,
    ::testing::Values(FailureCase{"MissingFolder", "%/nowhere/out.txt", errors::kPathNotFound},
                      FailureCase{"FileAsFolder", "%/file.txt/out.txt", errors::kPathNotFound},
                      FailureCase{"Folder", "%/sub", errors::kPathFileAccessError},
                      FailureCase{"FolderWithSlash", "%/new/", errors::kBadFileName},
                      FailureCase{"Device", "/dev/full", errors::kPathFileAccessError},
                      FailureCase{"ReadOnlyFolder", "/sys/tarnwick-out.txt",
                                  errors::kPathFileAccessError},
                      FailureCase{"EmptyName", "", errors::kBadFileName}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PosixFileSystem, OpenForOutputMakesTheFileOnlyAtTheClose) {
    TempFolder folder;
    // The file system object is a temporary that is gone after this statement, so the output has
    // to work without it.
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    EXPECT_TRUE(output->IsOpen());
    output->WriteLine("new");
    // Until Close the target's name stays free, so a reader never meets a half-written file under
    // it.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
    output->Close();
    // WriteLine ends the line with a carriage return and a line feed, whatever the platform's own
    // convention.
    EXPECT_EQ(ReadFile(folder / "out.txt"), "new\r\n");
}

TEST(PosixFileSystem, OpenForOutputReplacesAnExistingFileOnlyAtTheClose) {
    TempFolder folder;
    // Longer than the new content on purpose: 29 bytes against 5. If the old file were overwritten
    // in place without being cut, its tail would show in the last comparison.
    WriteFile(folder / "out.txt", "an older and longer content\r\n");
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", true);
    output->WriteLine("new");
    EXPECT_EQ(ReadFile(folder / "out.txt"), "an older and longer content\r\n");
    output->Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), "new\r\n");
}

} // namespace
} // namespace tarnwick
