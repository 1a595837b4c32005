#include "platform/posix/TemporaryFiles.h"
#include "tests/platform/posix/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using posix::SignalsHeld;
using posix::TemporaryRegistration;
using testing::TempFolder;
using testing::WriteFile;

constexpr int kRemovedWhileHeld = 3;

struct Ending {
    int status = -1;
    int signal = 0;
};

// The handler ends the process: each case runs in a child of its own.
Ending InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? Ending{WEXITSTATUS(status), 0} : Ending{-1, WTERMSIG(status)};
}

// A signal removes the registered files and ends the process by itself, as a shell expects;
// a file forgotten (renamed into place) is left.
TEST(TemporaryFiles, SignalRemovesTheRegisteredFilesAndEndsTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempFolder folder;
        const std::string temporary = folder / ".out.txt.saving-1";
        const std::string placed = folder / "placed.txt";
        const Ending ending = InChild([&] {
            posix::RemoveTemporariesOnSignals();
            WriteFile(temporary, "half");
            WriteFile(placed, "whole");
            TemporaryRegistration registered(temporary);
            TemporaryRegistration forgotten(placed);
            forgotten.Forget();
            ::raise(signal);
            return 0;
        });
        EXPECT_EQ(ending.signal, signal);
        EXPECT_FALSE(fs::exists(temporary)) << signal;
        EXPECT_TRUE(fs::exists(placed)) << signal;
    }
}

// A run that made its file holds a signal that comes after it took its place, and ends with its
// own status; one that starts another output is ended by the held signal before it; one being
// written, or a host that runs on, ends by the signal as before.
TEST(TemporaryFiles, SignalAfterTheFileIsPlacedEndsTheRunOnlyWhereItShould) {
    struct Case {
        posix::AfterOutput after;
        bool another; // another output is being written when the signal comes
        bool starts;  // another output starts after the signal
        Ending expected;
    } cases[] = {
        {posix::AfterOutput::FinishRun, false, false, Ending{0, 0}},
        {posix::AfterOutput::FinishRun, false, true, Ending{-1, SIGTERM}},
        {posix::AfterOutput::FinishRun, true, false, Ending{-1, SIGTERM}},
        {posix::AfterOutput::End, false, false, Ending{-1, SIGTERM}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string other = folder / ".other.txt.saving-1";
        const Ending ending = InChild([&] {
            posix::RemoveTemporariesOnSignals(c.after);
            posix::OutputPlaced();
            std::optional<TemporaryRegistration> writing;
            if (c.another) {
                WriteFile(other, "half");
                writing.emplace(other);
            }
            ::raise(SIGTERM);
            ::raise(SIGTERM); // a second one is held as well
            if (c.starts) {
                posix::EndIfInterrupted();
            }
            return 0;
        });
        EXPECT_EQ(ending.status, c.expected.status) << &c - cases;
        EXPECT_EQ(ending.signal, c.expected.signal) << &c - cases;
        EXPECT_FALSE(fs::exists(other)) << &c - cases;
    }
}

// Between making a file and registering it (or renaming it and forgetting it) no signal is
// handled: it waits until the signals are let through.
TEST(TemporaryFiles, SignalWhileHeldIsHandledWhenLetThrough) {
    TempFolder folder;
    const std::string temporary = folder / ".out.txt.saving-1";
    const Ending ending = InChild([&] {
        posix::RemoveTemporariesOnSignals();
        std::optional<SignalsHeld> held(std::in_place);
        WriteFile(temporary, "half");
        TemporaryRegistration registered(temporary);
        ::kill(::getpid(), SIGTERM);
        if (!fs::exists(temporary)) {
            return kRemovedWhileHeld;
        }
        held.reset();
        return 0;
    });
    EXPECT_EQ(ending.signal, SIGTERM) << ending.status;
    EXPECT_FALSE(fs::exists(temporary));
}

// A run started in the background of a script, its SIGHUP ignored, keeps ignoring it.
TEST(TemporaryFiles, SignalIgnoredAtTheStartStaysIgnored) {
    TempFolder folder;
    const std::string temporary = folder / ".out.txt.saving-1";
    const Ending ending = InChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        posix::RemoveTemporariesOnSignals();
        WriteFile(temporary, "half");
        TemporaryRegistration registered(temporary);
        ::raise(SIGHUP);
        registered.Forget();
        return 0;
    });
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(fs::exists(temporary));
}

} // namespace
} // namespace tarnwick
