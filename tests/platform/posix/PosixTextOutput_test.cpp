/*
 * Runs the output that PosixFileSystem opens against real files and one FIFO, then compares the
 * bytes that arrived with text built in memory. NumberedLine and NumberedLines build both the
 * input and the expected text, so a lost, doubled or swapped line shows up as a mismatch. Failure
 * tests put a FullDisk in force before opening the output, so that buffered data fails when it
 * leaves the buffer, and NumberRaised turns the resulting Error into a number. Entries then shows
 * whether anything was left in the folder. The last test adds a reader and a signalling thread,
 * whose start and join order matters.
 */
#include "platform/ErrorNumbers.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixTextOutput.h"
#include "tests/platform/posix/TempFolder.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Enough lines to pass the buffer several times over.
constexpr int kManyLines = 3 * PosixTextOutput::kBufferSize / 16;

std::string NumberedLine(int i) {
    return "line " + std::to_string(i);
}

// Gives the file content expected after count calls of WriteLine(NumberedLine(i)), and also serves
// as a ready block for WriteLines, whose text carries its own line ends.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += NumberedLine(i) + "\r\n";
    }
    return text;
}

// While it lives, every write past the first bytes of a file fails as on a full disk.
class FullDisk {
public:
    // The limit holds for the whole process, so it covers any file written while this object
    // lives.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // SIGXFSZ ends the process by default. Ignored, it lets the write past the limit fail with
        // an error code instead, so this must come before the limit is lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Only the soft limit drops to 16 bytes. The hard limit stays as it was, so an
        // unprivileged process can raise the soft one again in the destructor.
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // Restored after the limit, so that no write can meet the low limit with the default
        // signal action back in place.
        std::signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The folder's entries: the target alone, or nothing, once an output is done either way.
std::vector<std::string> Entries(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Writes the given number of lines and then closes, giving the number of the first Error or 0 if
// none came. With lines at 0 it tests Close alone.
int32_t NumberRaised(ITextOutput& output, int lines) {
    try {
        for (int i = 0; i < lines; ++i) {
            output.WriteLine(NumberedLine(i));
        }
        output.Close();
    } catch (const Error& error) {
        return error.Number();
    }
    return 0;
}

TEST(PosixTextOutput, WritesEachLineWithCrLfAndNothingElse) {
    TempFolder folder;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    output->WriteLine("a\tb");
    output->WriteLine("");
    // The length is given because a view made from the literal alone would stop at the NUL, after
    // 3 of the 8 bytes.
    output->WriteLine(std::string_view("nul\0byte", 8));
    output->WriteLine("caf\xc3\xa9");
    output->Close();
    EXPECT_FALSE(output->IsOpen());
    // The s suffix keeps the bytes after the NUL in the expected string. A plain literal would be
    // compared only up to it.
    EXPECT_EQ(ReadFile(folder / "out.txt"), "a\tb\r\n\r\nnul\0byte\r\ncaf\xc3\xa9\r\n"s);
}

TEST(PosixTextOutput, KeepsLineOrderAcrossBufferFlushes) {
    TempFolder folder;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    for (int i = 0; i < kManyLines; ++i) {
        output->WriteLine(NumberedLine(i));
    }
    // A line of twice the buffer size can never fit in the buffer, whatever is already waiting
    // there, and it must still come after the earlier lines.
    output->WriteLine(std::string(PosixTextOutput::kBufferSize * 2, 'L'));
    output->Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), NumberedLines(kManyLines) +
                                                std::string(PosixTextOutput::kBufferSize * 2, 'L') +
                                                "\r\n");
}

TEST(PosixTextOutput, WritesBlocksOfLinesInOrderWithSingleLinesAcrossFlushes) {
    TempFolder folder;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    // The block is 9890 bytes: 10 lines of 8, 90 of 9 and 900 of 10. Single lines between the
    // blocks shift the position at which each block meets the end of the buffer.
    const std::string block = NumberedLines(1000);
    const std::string large(PosixTextOutput::kBufferSize * 2, 'L');
    std::string expected;
    for (int i = 0; expected.size() < 3 * PosixTextOutput::kBufferSize; ++i) {
        output->WriteLines(block, 1000);
        output->WriteLine(NumberedLine(i));
        expected += block + NumberedLine(i) + "\r\n";
    }
    output->WriteLines(large + "\r\n", 1);
    // An empty block of no lines must add nothing, not even a line end.
    output->WriteLines("", 0);
    output->Close();
    EXPECT_EQ(ReadFile(folder / "out.txt"), expected + large + "\r\n");
    EXPECT_THROW(output->WriteLines(block, 1000), Error);
}

TEST(PosixTextOutput, DiskFullOnABufferedLineIsRaisedByCloseAndLeavesNoFile) {
    TempFolder folder;
    FullDisk full;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    // The line is 42 bytes with its CR LF, well over the 16 allowed, but it still fits in the
    // buffer. WriteLine therefore succeeds and the failure comes out in Close.
    output->WriteLine("one line longer than what the disk takes");
    try {
        output->Close();
        FAIL() << "Close reported a line written to a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), errors::kDiskFull);
        // The slash binds tighter than the plus signs, so the path is joined first and then
        // quoted.
        EXPECT_NE(error.Description().find("'" + folder / "out.txt" + "'"), std::string::npos)
            << error.Description();
    }
    EXPECT_FALSE(output->IsOpen());
    // An empty folder means that neither the target nor any file used on the way to it remains.
    EXPECT_EQ(Entries(folder), std::vector<std::string>{});
}

TEST(PosixTextOutput, DiskFullIsRaisedByWriteLineAndAgainByEveryLaterCall) {
    TempFolder folder;
    FullDisk full;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    int written = 0;
    try {
        for (; written < kManyLines; ++written) {
            output->WriteLine(NumberedLine(written));
        }
        FAIL() << "every line was taken by a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), errors::kDiskFull);
    }
    // Each line takes at least 8 bytes, so written * 8 is a lower bound on the bytes accepted. The
    // error must come before two buffers' worth has been taken, not as late as Close.
    EXPECT_LE(written * 8, static_cast<int>(PosixTextOutput::kBufferSize) * 2);
    EXPECT_EQ(NumberRaised(*output, 1), errors::kDiskFull);
    // No line is written here, so the number comes from Close itself: a failed output does not
    // turn into one that closes quietly.
    EXPECT_EQ(NumberRaised(*output, 0), errors::kDiskFull);
    EXPECT_FALSE(output->IsOpen());
}

TEST(PosixTextOutput, DiskFullOnABlockWrittenPastTheBufferIsRaisedAgainByEveryLaterCall) {
    TempFolder folder;
    FullDisk full;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    // At 8 bytes or more a line, the block is at least one and a half buffers long, so it cannot
    // wait in the buffer until Close.
    const std::string block = NumberedLines(kManyLines);
    try {
        output->WriteLines(block, kManyLines);
        FAIL() << "a block past the buffer was taken by a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), errors::kDiskFull);
    }
    EXPECT_EQ(NumberRaised(*output, 1), errors::kDiskFull);
    EXPECT_EQ(NumberRaised(*output, 0), errors::kDiskFull);
    EXPECT_FALSE(output->IsOpen());
    EXPECT_EQ(Entries(folder), std::vector<std::string>{});
}

TEST(PosixTextOutput, WriteAfterCloseRaisesBadFileNumberAndCloseAgainDoesNothing) {
    TempFolder folder;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    output->Close();
    // A second Close is quiet only because the first succeeded. After a failed write the tests
    // above expect Close to raise the error again.
    EXPECT_NO_THROW(output->Close());
    EXPECT_EQ(NumberRaised(*output, 1), errors::kBadFileName);
}

TEST(PosixTextOutput, DiscardOrNoCloseLeavesTheEarlierFileAsItWas) {
    TempFolder folder;
    WriteFile(folder / "out.txt", "the earlier file");
    {
        auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", true);
        // Twice the buffer size, so Discard has to deal with more than text still held in memory.
        output->WriteLine(std::string(PosixTextOutput::kBufferSize * 2, 'x'));
        output->Discard();
        EXPECT_FALSE(output->IsOpen());
    }
    {
        // Leaving the block destroys the output without a Close, which must count as a discard and
        // not as a save.
        auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", true);
        output->WriteLine("never closed");
    }
    EXPECT_EQ(ReadFile(folder / "out.txt"), "the earlier file");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.txt"});
}

TEST(PosixTextOutput, DestructorAfterAFailureStaysQuiet) {
    TempFolder folder;
    FullDisk full;
    auto output = PosixFileSystem().OpenForOutput(folder / "out.txt", false);
    EXPECT_EQ(NumberRaised(*output, kManyLines), errors::kDiskFull);
    // Destroyed here while the disk is still full. An exception leaving the destructor would end
    // the whole test program.
    output.reset();
}

// Signals that interrupt the writer while a slow reader empties a FIFO cause short writes and
// EINTR; every byte must still arrive once and in order.
TEST(PosixTextOutput, RetriesShortAndInterruptedWrites) {
    TempFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct sigaction interrupt {};
    // The handler does nothing but has to exist: by default SIGUSR1 would end the process, and if
    // ignored it would not interrupt a write.
    interrupt.sa_handler = [](int) {};
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = 0; // no SA_RESTART: calls return early
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &previous), 0);

    std::string received;
    std::thread reader([&] {
        // Opening a FIFO blocks until the other end is opened too, so the reader needs a thread of
        // its own, started before the output is opened.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char chunk[7000];
        ssize_t n = 0;
        // Read gives 0 once the writer has closed its end, which ends the loop. A negative result
        // is simply tried again.
        while ((n = ::read(fd, chunk, sizeof chunk)) != 0) {
            if (n > 0) {
                received.append(chunk, static_cast<std::size_t>(n));
                // The pause lets the pipe fill up, so that the writer blocks and a signal can
                // catch it in the middle of a write.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
        ::close(fd);
    });
    std::atomic<bool> done{false};
    // Taken here because pthread_self inside the lambda would name the interrupting thread instead
    // of the writer.
    const pthread_t writerThread = ::pthread_self();
    std::thread interrupter([&] {
        while (!done) {
            ::pthread_kill(writerThread, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    const int lines = 4 * kManyLines;
    std::string failure;
    // The error is kept as text and checked after the joins, since leaving the test with threads
    // still joinable would end the process. The output lives inside the try block, so it is gone
    // before the reader is joined, even after a failure.
    try {
        auto output = PosixFileSystem().OpenForOutput(fifo, false);
        for (int i = 0; i < lines; ++i) {
            output->WriteLine(NumberedLine(i));
        }
        output->Close();
    } catch (const Error& error) {
        failure = error.Description();
    }
    // The interrupter must have stopped before the earlier SIGUSR1 action returns, or a late
    // signal could end the process.
    done = true;
    interrupter.join();
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(failure, "");
    // Compared with == inside EXPECT_TRUE so that a mismatch reports a size and not two very long
    // strings.
    EXPECT_TRUE(received == NumberedLines(lines)) << "received " << received.size() << " bytes";
}

} // namespace
} // namespace tarnwick
