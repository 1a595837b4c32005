#pragma once
// What the tests that start servers of their own share: shell commands whose output and status
// they read, a free loopback port, and a file server that answers HTTP range requests.

#include <string>
#include <sys/types.h>

namespace tarnwick::testing {

struct CommandResult {
    int status = -1;    // the exit status, -1 when the command did not exit
    std::string output; // standard output and error together
};

// Runs a shell command, no input.
CommandResult RunCommand(const std::string& command);

// A TCP port on 127.0.0.1 that no one listened on a moment ago.
int FreeLoopbackPort();

// tests/support/range_server.py serving a folder on 127.0.0.1, on a port of its choosing,
// until it is destroyed. Beside plain files it answers /fail-after/N/FILE like FILE for N
// requests and then breaks each connection: a server that goes away in the middle of a read.
class RangeServer {
public:
    // Starts it; false and why in `reason` when it does not come up.
    bool Start(const std::string& folder, std::string& reason);
    ~RangeServer();

    // http://127.0.0.1:PORT/
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // How many requests it answered, and how many of them asked for a range.
    int Requests() const;
    int RangeRequests() const;

private:
    int Count(const char* kind) const;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string log_;
};

// tests/support/features_server.py serving the features of a GeoJSON file as an OGC API -
// Features collection on 127.0.0.1, with pages and a bounding-box filter, until it is destroyed.
class FeaturesServer {
public:
    // Starts it, its request log in the folder; false and why in `reason` when it does not come
    // up.
    bool Start(const std::string& geojson, const std::string& collection, const std::string& folder,
               std::string& reason);
    ~FeaturesServer();

    // http://127.0.0.1:PORT/
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The path and query of every request answered so far, one a line, and forgets them.
    std::string TakeRequests();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string log_;
};

} // namespace tarnwick::testing
