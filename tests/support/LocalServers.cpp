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

namespace tarnwick::testing {

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(("(" + command + ") 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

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

bool RangeServer::Start(const std::string& folder, std::string& reason) {
    log_ = folder + "/requests.log";
    int out[2];
    if (::pipe(out) != 0) {
        reason = "cannot make a pipe";
        return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string script = std::string(TESTS_SUPPORT_DIR) + "/range_server.py";
        ::execl("/usr/bin/python3", "python3", script.c_str(), folder.c_str(), log_.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* from = ::fdopen(out[0], "r");
    char line[32] = {};
    const bool started = from != nullptr && std::fgets(line, sizeof line, from) != nullptr;
    if (from != nullptr) {
        std::fclose(from);
    }
    port_ = started ? std::atoi(line) : 0;
    if (port_ <= 0) {
        reason = "the range server (/usr/bin/python3 range_server.py) did not start";
        return false;
    }
    return true;
}

RangeServer::~RangeServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

int RangeServer::Count(const char* kind) const {
    std::ifstream log(log_);
    int count = 0;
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
