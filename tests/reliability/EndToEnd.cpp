/*
 * Runs the tool and its helper programs as child processes and turns the way each one ended into
 * an Outcome that a test can judge. Most calls build a command line and block in Shell, while
 * Start and Wait split the work in two, so a test can act on the tool by its pid in between. The
 * working files lie under `folder`, which SetUp makes and TearDown removes. Several have fixed
 * names, such as stderr.txt, so a later run overwrites what an earlier one left; what a caller
 * needs is already copied into the Outcome.
 */
#include "EndToEnd.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tarnwick::reliability {

namespace fs = std::filesystem;

// What a sanitized executable exits with when a sanitizer stops it, apart from the tool's own.
constexpr int kSanitizerStatus = 86;

// Within single quotes the shell expands nothing, so only the quote itself needs care: it is
// closed, escaped and opened again, and it's becomes 'it'\''s'. Empty text gives '', which still
// counts as an argument.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// A file that cannot be opened reads as an empty string, without an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the content is on its way out of the
// process before a child is started to read it.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

Outcome Shell(const std::string& command, const std::string& errFile) {
    Outcome outcome;
    // The command goes to the shell as it is, so callers quote its parts themselves. With
    // /dev/null as input, a program that reads gets end of file instead of waiting.
    FILE* pipe = popen((command + " 2>" + Quote(errFile) + " </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        // The outcome keeps its defaults here: status -1 and no signal, which no list of ordinary
        // exit statuses accepts.
        return outcome;
    }
    char buffer[65536];
    // The pipe is drained before pclose waits, because a child with more output than the pipe
    // holds would otherwise block. Appending by length keeps NUL bytes.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        outcome.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
        // The shell reports a child killed by a signal as 128 + the signal; timeout as 124.
        outcome.timedOut = outcome.status == 124;
        // A status of 139 becomes signal 11 and status -1, so a crash cannot pass for an exit
        // status. 124 lies below this range and stays as the status beside timedOut.
        if (outcome.status > 128 && outcome.status < 160) {
            outcome.signal = outcome.status - 128;
            outcome.status = -1;
        }
    } else if (WIFSIGNALED(status)) {
        // Here the process popen started was itself killed, so the signal comes straight from the
        // wait status, without the 128.
        outcome.signal = WTERMSIG(status);
        outcome.status = -1;
    }
    outcome.err = ReadFile(errFile);
    return outcome;
}

std::string Describe(const Outcome& outcome) {
    std::ostringstream text;
    text << "status " << outcome.status;
    if (outcome.signal != 0) {
        text << ", signal " << outcome.signal;
    }
    if (outcome.timedOut) {
        text << ", timed out";
    }
    text << "\nstandard error:\n" << outcome.err;
    return text.str();
}

::testing::AssertionResult EndedWith(const Outcome& outcome, std::vector<int> statuses) {
    // The text is searched as well as the status, since a sanitizer may report and let the program
    // go on: a run that exits with 0 after a "runtime error:" line still fails.
    const bool sanitizer = outcome.status == kSanitizerStatus ||
                           outcome.err.find("Sanitizer") != std::string::npos ||
                           outcome.err.find("runtime error:") != std::string::npos;
    // An empty list of statuses leaves this false, so such a call always fails.
    bool expected = false;
    for (int status : statuses) {
        expected = expected || outcome.status == status;
    }
    if (expected && !sanitizer && outcome.signal == 0 && !outcome.timedOut) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Describe(outcome);
}

// Two lower-case digits a byte: C3 A9 gives "t:c3a9", and empty text gives "t:". In hex, a tab or
// line break in a value cannot be taken for a separator in the reader's output. The unsigned char
// keeps the shifted index within 0 to 15 for bytes above 0x7F.
std::string TextValue(const std::string& utf8) {
    static const char* const digits = "0123456789abcdef";
    std::string hex = "t:";
    for (unsigned char c : utf8) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

void EndToEnd::SetUp() {
    std::string pattern = ::testing::TempDir() + "tarnwick-reliability-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so the pattern holds the real folder
    // name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // Readable by another user, for the runs under an unprivileged one.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

void EndToEnd::TearDown() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, so without the second test the permissions of a folder
        // outside this one could be changed through a symlink.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            // This happens before increment tries to enter the folder, so one that lacked read
            // permission can be opened too.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(folder, ignored);
}

Outcome EndToEnd::Run(const std::vector<std::string>& arguments, const std::string& prefix) {
    const std::string status = std::to_string(kSanitizerStatus);
    // The caller's own options are kept and the exit code is put after them. The prefix stays
    // unquoted, so it may carry arguments of its own, and it stands behind `timeout`, so the limit
    // covers it as well.
    std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:exitcode=" + status +
                          "\" UBSAN_OPTIONS=\"$UBSAN_OPTIONS:exitcode=" + status +
                          "\" timeout 60 " + prefix + " " + Quote(TARNWICK2XL_EXECUTABLE);
    for (const auto& argument : arguments) {
        command += ' ';
        command += Quote(argument);
    }
    return Shell(command, Path("stderr.txt"));
}

// env replaces itself with the tool instead of starting a child, so the returned pid is the tool's
// own and a signal sent to it reaches the tool. Pass it to Wait, which collects the process.
int EndToEnd::Start(const std::vector<std::string>& arguments) {
    auto sanitizerOptions = [](const char* name) {
        const char* value = getenv(name);
        return std::string(name) + "=" + (value ? value : "") +
               ":exitcode=" + std::to_string(kSanitizerStatus);
    };
    std::vector<std::string> texts = {"/usr/bin/env", sanitizerOptions("ASAN_OPTIONS"),
                                      sanitizerOptions("UBSAN_OPTIONS"), TARNWICK2XL_EXECUTABLE};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `texts`, which must not be changed or grown until
    // the spawn is done.
    std::vector<char*> argv;
    for (auto& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, Path("stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, Path("stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, 0 for success. No shell is involved, so the
    // arguments need no quoting.
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(failed, 0);
    return failed == 0 ? pid : -1;
}

Outcome EndToEnd::Wait(int pid) {
    Outcome outcome;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, 0 means the child is still running, so the loop polls every 5 ms until it ends
    // or the deadline passes.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The blocking waitpid above has filled in the status of the killed child, so a
            // timeout normally shows signal 9 as well, with the exit status left at -1.
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    // The files are read only after the child has ended, when its output is complete.
    outcome.out = ReadFile(Path("stdout.txt"));
    outcome.err = ReadFile(Path("stderr.txt"));
    return outcome;
}

std::string EndToEnd::FromGeoJson(const std::string& name, const std::string& geojson,
                                  const std::string& layer, const std::string& options) {
    // The source is named after the layer and the target after `name`, so datasets of different
    // layers do not share a source file.
    const std::string source = Path(layer + ".source.geojson");
    WriteFile(source, geojson);
    const std::string target = Path(name);
    const Outcome made = Shell("ogr2ogr " + options + " " + Quote(target) + " " + Quote(source) +
                                   " -nln " + Quote(layer),
                               Path("ogr2ogr.txt"));
    // A failed expectation marks the test but does not stop it, so the path is returned even when
    // no dataset was made.
    EXPECT_EQ(made.status, 0) << made.err;
    return target;
}

std::string EndToEnd::Python(const std::string& program,
                             const std::vector<std::string>& arguments) {
    const std::string script = Path("program.py");
    WriteFile(script, program);
    std::string command = std::string(kPython) + " " + Quote(script);
    for (const auto& argument : arguments) {
        command += ' ';
        command += Quote(argument);
    }
    const Outcome ran = Shell(command, Path("python.txt"));
    EXPECT_EQ(ran.status, 0) << ran.err;
    return ran.out;
}

std::string EndToEnd::Exported(const std::string& source, const std::string& output,
                               const std::vector<std::string>& options, std::string* error) {
    // Only the output is placed in the folder; the source is passed on as given, so it needs a
    // path the tool can open.
    std::vector<std::string> arguments{source, "-o", Path(output), "-q", "--force"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const Outcome run = Run(arguments);
    EXPECT_TRUE(EndedWith(run, {0})) << source;
    if (error != nullptr) {
        *error = run.err;
    }
    return Path(output);
}

std::string EndToEnd::Content(const std::string& format, const std::string& path) {
    if (format == "txt") {
        return ReadFile(path);
    }
    std::string joined;
    // Each line gets its own line break, the last one too, so a reader that prints nothing gives
    // an empty string.
    for (const auto& line : ReadBack(format, path)) {
        joined += line + "\n";
    }
    return joined;
}

std::vector<std::string> EndToEnd::ReadBack(const std::string& format, const std::string& path) {
    const Outcome read =
        Shell(std::string(kPython) + " " + Quote(std::string(RELIABILITY_DIR) + "/read_back.py") +
                  " " + format + " " + Quote(path),
              Path("reader.txt"));
    EXPECT_EQ(read.status, 0) << format << " reader on " << path << ":\n" << read.err;
    std::vector<std::string> lines;
    std::istringstream in(read.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace tarnwick::reliability
