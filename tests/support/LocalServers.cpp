/*
 * Runs shell commands and helper servers as child processes for the tests. StartScript forks a
 * Python script and takes the port from its first line of output; the server classes keep the
 * process id and port and end the process in their destructors. What a server was asked is read
 * back from the log file whose path it was given at the start.
 */
#include "tests/support/LocalServers.h"

#include <arpa/inet.h>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // The parentheses make both redirections cover the whole command, so in "cd a && b" the errors
    // of either part are captured.
    FILE* pipe = popen(("(" + command + ") 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    // The pipe is read to its end before pclose, since a child with much output would otherwise
    // block or be cut off.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Binding to port 0 lets the kernel pick a free port, and getsockname reads back which. The socket
// is closed before returning, so another process may take the port; callers need to retry, as
// PostgisServer::StartOnFreePort does. Returns 0 when binding fails.
int FreeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

namespace {

// Runs a script of this folder with Debian's interpreter and the arguments; its process and the
// port it printed on its first line, 0 when it printed none.
int StartScript(const char* script, const std::vector<std::string>& arguments, pid_t& pid) {
    int out[2];
    if (::pipe(out) != 0) {
        return 0;
    }
    pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string path = std::string(TESTS_SUPPORT_DIR) + "/" + script;
        // argv only borrows the characters of path and arguments; both live until execv replaces
        // the process.
        std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv("/usr/bin/python3", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its own write end by now, so a script that dies without printing gives
    // end of file here, not an endless wait.
    FILE* from = ::fdopen(out[0], "r");
    char line[32] = {};
    const bool started = from != nullptr && std::fgets(line, sizeof line, from) != nullptr;
    if (from != nullptr) {
        std::fclose(from);
    }
    return started ? std::atoi(line) : 0;
}

void Stop(pid_t pid) {
    // The check matters because kill with -1, the initial pid_, would signal every process the
    // user may signal. Waiting afterwards reaps the child, so it is gone on return.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace

bool RangeServer::Start(const std::string& folder, std::string& reason) {
    log_ = folder + "/requests.log";
    // pid_ is set even when no port comes back, so the destructor also ends a script that started
    // badly.
    port_ = StartScript("range_server.py", {folder, log_}, pid_);
    if (port_ <= 0) {
        reason = "the range server (/usr/bin/python3 range_server.py) did not start";
        return false;
    }
    return true;
}

RangeServer::~RangeServer() {
    Stop(pid_);
}

bool FeaturesServer::Start(const std::string& geojson, const std::string& collection,
                           const std::string& folder, std::string& reason) {
    log_ = folder + "/features-requests.log";
    port_ = StartScript("features_server.py", {geojson, collection, log_}, pid_);
    if (port_ <= 0) {
        reason = "the features server (/usr/bin/python3 features_server.py) did not start";
        return false;
    }
    return true;
}

FeaturesServer::~FeaturesServer() {
    Stop(pid_);
}

std::string FeaturesServer::TakeRequests() {
    std::ifstream in(log_);
    std::string requests{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // Opening with trunc empties the log, so the next call returns only later requests.
    std::ofstream(log_, std::ios::trunc);
    return requests;
}

int RangeServer::Count(const char* kind) const {
    std::ifstream log(log_);
    int count = 0;
    // Each log entry is three words, the second being the kind that is compared. A log that cannot
    // be opened counts as 0.
    for (std::string method, what, path; log >> method >> what >> path;) {
        count += (kind == nullptr || what == kind) ? 1 : 0;
    }
    return count;
}

int RangeServer::Requests() const {
    return Count(nullptr);
}

int RangeServer::RangeRequests() const {
    return Count("range");
}

} // namespace tarnwick::testing
