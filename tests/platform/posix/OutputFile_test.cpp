#include "platform/posix/OutputFile.h"
#include "tests/platform/posix/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using posix::OutputFile;
using posix::OutputProblem;
using Step = OutputProblem::Step;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The problem as the tests read it back: the step as the number, the errno as the source.
Error AsRaised(const std::string&, const OutputProblem& problem) {
    // The errno travels as decimal text because the source of an Error is a string; RaisedBy turns
    // it back with std::stoi.
    return Error(static_cast<int32_t>(problem.step), std::to_string(problem.errnum),
                 problem.subject);
}

// What RaisedBy recovers from an Error made by AsRaised. An errnum of 0 marks a refusal that did
// not come from a failed system call.
struct Raised {
    Step step;
    int errnum;
    std::string subject;
};

// Gives an empty optional when the action succeeds, so callers assert that there is a value before
// they read it. Only Error is caught; another exception goes on to the caller.
std::optional<Raised> RaisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return Raised{static_cast<Step>(error.Number()), std::stoi(error.Source()),
                      error.Description()};
    }
    return std::nullopt;
}

// Sorted because a directory iterator promises no order. Hidden names are listed as well, so a
// leftover temporary file, whose name begins with a dot, shows up here.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returned by pointer so that a test can destroy the output at a chosen moment and look at the
// folder after that.
std::unique_ptr<OutputFile> Open(const std::string& target,
                                 OutputFile::Existing existing = OutputFile::Existing::Replace) {
    return std::make_unique<OutputFile>(target, existing, OutputFile::Delivery::AsWritten,
                                        AsRaised);
}

// The mask 07777 drops the file type bits and keeps the permissions together with set-user-ID,
// set-group-ID and sticky. A link is followed to its target.
unsigned ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A replaced file keeps its permissions, as an edit in place would; a new one gets the umask's.
TEST(OutputFile, ReplacedFileKeepsItsModeBits) {
    TempFolder folder;
    const std::string kept = folder / "kept.txt";
    WriteFile(kept, "earlier");
    ::chmod(kept.c_str(), 0640);
    const std::string added = folder / "added.txt";
    // A fixed mask makes the expected mode of the new file independent of the environment: 0666
    // without 022 is 0644. The old mask belongs to the whole process, so it is put back after the
    // loop.
    const mode_t umask = ::umask(022);
    for (const std::string& target : {kept, added}) {
        auto output = Open(target);
        // The mode is checked on the temporary file before Commit, so the content is not exposed
        // under wider permissions even while it is being written.
        EXPECT_EQ(ModeOf(output->WritingPath()), target == kept ? 0640u : 0644u);
        output->Write("new", 3);
        output->Commit();
    }
    ::umask(umask);
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_EQ(ReadFile(kept), "new");
    EXPECT_EQ(ModeOf(added), 0644u);
}

// A file committed is in its place: a signal after that, in a run that finishes then, lets the
// run end with its own status; a next file of the run is not begun.
TEST(OutputFile, SignalAfterTheCommitLetsTheRunFinish) {
    for (const bool next : {false, true}) {
        TempFolder folder;
        const std::string first = folder / "first.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            posix::RemoveTemporariesOnSignals(posix::AfterOutput::FinishRun);
            auto output = Open(first);
            output->Write("whole", 5);
            output->Commit();
            ::raise(SIGINT);
            if (next) {
                Open(folder / "second.txt");
            }
            ::_exit(7);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (next) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
        }
        EXPECT_EQ(ReadFile(first), "whole");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"first.txt"}) << next;
    }
}

// Whatever fails at the end, the earlier file stays as it was and no temporary file is left.
TEST(OutputFile, FailureAtTheEndKeepsTheEarlierFile) {
    // Each cause runs after the data is written and before Commit, so the failure shows up in
    // Commit, at the given step.
    struct Failure {
        const char* what;
        std::function<void(OutputFile&, const std::string& target)> cause;
        Step step;
        int errnum;
    };
    const Failure failures[] = {
        {"a descriptor that cannot be flushed",
         [](OutputFile& output, const std::string&) { ::close(output.Descriptor()); }, Step::Flush,
         EBADF},
        {"the temporary file removed by someone else",
         [](OutputFile& output, const std::string&) { ::unlink(output.WritingPath().c_str()); },
         Step::Replace, ENOENT},
        {"a folder made in the file's place",
         [](OutputFile&, const std::string& target) {
             // A folder now has the target's name. Commit must notice this by looking, which is
             // why the expected errno is 0.
             fs::remove(target);
             fs::create_directory(target);
         },
         Step::NotAFile, 0},
    };
    for (const Failure& failure : failures) {
        TempFolder folder;
        const std::string target = folder / "out.txt";
        WriteFile(target, "earlier");
        auto output = Open(target);
        output->Write("new", 3);
        failure.cause(*output, target);
        // An error ends Commit here but leaves the object alive, so the checks below can still
        // tell which step failed.
        const auto raised = RaisedBy([&] { output->Commit(); });
        ASSERT_TRUE(raised) << failure.what;
        EXPECT_EQ(raised->step, failure.step) << failure.what;
        EXPECT_EQ(raised->errnum, failure.errnum) << failure.what;
        // The destructor has to run before the folder is listed, as it may be what removes the
        // temporary file.
        output.reset();
        // In the folder case the test itself removed the earlier file, so there is no content left
        // to compare.
        if (failure.step != Step::NotAFile) {
            EXPECT_EQ(ReadFile(target), "earlier") << failure.what;
        }
        // The name is expected in all three cases; in the last one it belongs to the folder that
        // took the file's place.
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"out.txt"}) << failure.what;
    }
}

// The targets that cannot take a file are refused before anything is made.
TEST(OutputFile, TargetThatCannotTakeAFileIsRefusedLeavingNothing) {
    TempFolder folder;
    WriteFile(folder / "file", "a file");
    fs::create_directory(folder / "folder");
    // The two links point at each other, so resolving either one ends in ELOOP. Their targets are
    // relative and are resolved in the folder that holds the links.
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    // For a folder that cannot be reached, the subject is the folder and not the full target:
    // "missing/out.txt" reports "missing". A trailing slash leaves no file name, even though the
    // folder exists.
    const struct {
        std::string target;
        Step step;
        int errnum;
        std::string subject;
    } cases[] = {
        {"", Step::NoFileName, 0, ""},
        {folder / "folder/", Step::NoFileName, 0, ""},
        {folder / "folder", Step::NotAFile, 0, "a folder"},
        {folder / "missing/out.txt", Step::FolderMissing, ENOENT, folder / "missing"},
        {folder / "file/out.txt", Step::FolderMissing, ENOTDIR, folder / "file"},
        {folder / "loop-a", Step::FolderMissing, ELOOP, folder.Path()},
    };
    for (const auto& c : cases) {
        // If a target were accepted, the output would be destroyed at once and raised would be
        // empty, which the assertion below reports.
        const auto raised = RaisedBy([&] { Open(c.target); });
        ASSERT_TRUE(raised) << c.target;
        EXPECT_EQ(raised->step, c.step) << c.target;
        EXPECT_EQ(raised->errnum, c.errnum) << c.target;
        EXPECT_EQ(raised->subject, c.subject) << c.target;
    }
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{"file", "folder", "loop-a", "loop-b"}));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
}

// UTF-8 continuation bytes have the form 10xxxxxx. For the two bytes C3 A9, C3 & C0 is C0, so a
// character starts there, while A9 & C0 is 80, so it does not.
bool StartsACharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Any name the folder takes gives a temporary name it takes too: as much of the target's name as
// fits, cut where a character starts.
TEST(OutputFile, TemporaryNameFitsTheFolderAndCutsNoCharacter) {
    TempFolder folder;
    const long limit = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 32);
    // Builds a name of exactly limit bytes from whole characters, with 'x' as filler before
    // ".xls". With a limit of 255 and a two-byte character, the loop stops at 250 bytes, one 'x'
    // follows and the four bytes of ".xls" make 255.
    auto filled = [&](const std::string& character) {
        std::string name;
        while (name.size() + character.size() + 4 <= static_cast<std::size_t>(limit)) {
            name += character;
        }
        return name + std::string(static_cast<std::size_t>(limit) - name.size() - 4, 'x') + ".xls";
    };
    for (const std::string& name : {std::string("out.txt"), filled("n"), filled("\xC3\xA9"),
                                    filled("\xE2\x82\xAC"), filled("\xF0\x9F\x98\x80")}) {
        ASSERT_LE(name.size(), static_cast<std::size_t>(limit));
        const std::string target = folder / name;
        WriteFile(target, "earlier");
        auto output = Open(target);
        const std::string temporary = fs::path(output->WritingPath()).filename().string();
        EXPECT_LE(temporary.size(), static_cast<std::size_t>(limit)) << name;
        // The temporary name is a dot, the kept part of the name and then ".saving-". For
        // "out.txt" the marker is found at 8, so kept is 7, the whole name.
        const std::size_t kept = temporary.find(".saving-") - 1;
        ASSERT_EQ(temporary.substr(0, kept + 1), "." + name.substr(0, kept)) << name;
        // The first byte that was dropped must start a character; if it were a continuation byte,
        // the cut would have split one. The size is compared first because a name kept whole has
        // no dropped byte.
        EXPECT_TRUE(kept == name.size() || StartsACharacter(name[kept])) << name;
        if (name.size() < 100) {
            EXPECT_EQ(kept, name.size());
        }
        output->Write("new", 3);
        output->Commit();
        EXPECT_EQ(ReadFile(target), "new") << name;
        // Emptied for the next name, so the check after the loop sees only what OutputFile itself
        // left.
        fs::remove(target);
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
// Zero marks a processor without a known audit value; WithoutCalls then reports failure and the
// tests are skipped.
constexpr unsigned kAuditArch = 0;
#endif

// Must differ from each status a body can return, or a real result would be taken for a missing
// filter.
constexpr int kNoFilter = 77;

// Makes the system calls fail with their errno for the rest of the process, as on a file system
// that lacks them; false when the kernel does not allow it.
bool WithoutCalls(const std::vector<std::pair<long, int>>& calls) {
    // Call numbers differ between architectures, so the filter first compares the architecture. A
    // match jumps over the next instruction; otherwise that instruction allows the call. After
    // this the call number stays loaded for the comparisons that follow.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each call adds two instructions: when the number matches, the return with the errno runs;
    // when it does not, the jump skips that return and reaches the next comparison.
    for (const auto& [call, errnum] : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K,
                                   SECCOMP_RET_ERRNO | (static_cast<unsigned>(errnum) & 0xFFFF)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without extra privileges the kernel takes a filter only after no-new-privileges is set,
    // hence the order. Neither setting can be undone, which is why this must run in a child
    // process.
    return kAuditArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs the body in a child process without the calls; the child's exit status.
int InChildWithout(const std::vector<std::pair<long, int>>& calls,
                   const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, so it runs none of the parent's exit handlers and does not
    // flush copied output buffers a second time. Only the exit status gets back to the parent.
    if (pid == 0) {
        ::_exit(WithoutCalls(calls) ? body() : kNoFilter);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal is told apart from an exit in the way shells do it: signal 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct FileSystemCalls {
    const char* name;
    std::vector<std::pair<long, int>> missing;
};

void PrintTo(const FileSystemCalls& calls, std::ostream* os) {
    *os << calls.name;
}

// Without agreement to replace, the file is put in place by the no-replace rename, or where the
// file system lacks it by a hard link, or where it lacks both by a last look and a rename: each
// way, the new file takes a free name and a file that took the name meanwhile is kept.
class NoReplace : public ::testing::TestWithParam<FileSystemCalls> {};

TEST_P(NoReplace, NewFileTakesAFreeNameAndKeepsOneThatAppeared) {
    // The name is free at opening in both rounds; in the second, another file takes it between the
    // write and Commit.
    for (const bool appears : {false, true}) {
        TempFolder folder;
        const std::string target = folder / "new.txt";
        // The body reports through its return value, since a test failure recorded in the child
        // would be lost with it.
        const int status = InChildWithout(GetParam().missing, [&] {
            const auto raised = RaisedBy([&] {
                auto output = Open(target, OutputFile::Existing::Keep);
                output->Write("ours", 4);
                if (appears) {
                    WriteFile(target, "theirs");
                }
                output->Commit();
            });
            // The offset of 10 keeps a step numbered 0 apart from success, which is 0.
            return raised ? 10 + static_cast<int>(raised->step) : 0;
        });
        // Even the case with no missing calls installs a filter, so it too is skipped where
        // filters are not allowed.
        if (status == kNoFilter) {
            GTEST_SKIP() << "system calls cannot be filtered here";
        }
        EXPECT_EQ(status, appears ? 10 + static_cast<int>(Step::Appeared) : 0) << appears;
        EXPECT_EQ(ReadFile(target), appears ? "theirs" : "ours");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"new.txt"});
    }
}

// The C library may rename or link through the older call or through its "at" variant, so both are
// blocked. The older numbers are not defined on every architecture, hence the conditions.
INSTANTIATE_TEST_SUITE_P(
    FileSystems, NoReplace,
    ::testing::Values(FileSystemCalls{"AllCalls", {}},
                      // Nor a plain rename: the hard link alone can place the file.
                      FileSystemCalls{"NoNoReplaceRename",
                                      {{SYS_renameat2, EINVAL},
#ifdef SYS_rename
                                       {SYS_rename, EPERM},
#endif
                                       {SYS_renameat, EPERM}}},
                      FileSystemCalls{"NoNoReplaceRenameNorLinks",
                                      {{SYS_renameat2, EINVAL},
#ifdef SYS_link
                                       {SYS_link, EPERM},
#endif
                                       {SYS_linkat, EPERM}}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnwick
