/*
 * Runs the current program again as a child and collects its figures through a pipe. RunChild
 * forks and execs with the child's standard output on the pipe, reads to end of file, then reaps
 * the child and parses what it printed. The child builds that text with FiguresLine, so the field
 * order there and in RunChild must stay the same.
 */
#include "bench/writers/ChildRun.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace tarnwick::bench {
namespace {

int64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // stoll skips the blanks after the colon and stops at the unit: "VmHWM:   5120 kB" gives
        // 5120.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

std::string FiguresLine(double seconds, int64_t bytesWritten) {
    char line[128];
    std::snprintf(line, sizeof line, "%.9f %lld %lld\n", seconds,
                  static_cast<long long>(bytesWritten), static_cast<long long>(PeakResidentKiB()));
    return line;
}

ChildFigures RunChild(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    std::vector<char*> argv;
    std::string program = "/proc/self/exe";
    argv.push_back(program.data());
    // execv takes pointers to non-const char; argv points into these copies, which must stay
    // unchanged until the exec.
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    // _exit skips the stdio flush, so text the parent still had buffered at the fork is not
    // printed twice.
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // Draining the pipe before wait4 keeps a child with much output from blocking on a full pipe.
    std::string output;
    char chunk[256];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        output.append(chunk, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "wait4");
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the child run failed: " + arguments.front() + " ...");
    }
    ChildFigures figures;
    std::istringstream in(output);
    if (!(in >> figures.seconds >> figures.bytesWritten >> figures.peakKiB)) {
        throw std::runtime_error("the child printed no figures: '" + output + "'");
    }
    figures.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return figures;
}

} // namespace tarnwick::bench
