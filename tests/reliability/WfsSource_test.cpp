// A web feature service of the test's own, through the command-line host: its layers are
// listed in a group named after the service's host, path and the feature types asked for, and
// a token in its URL is never shown.

#include "EndToEnd.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::reliability {
namespace {

// wfs_server.py, running until the test program ends.
class WfsServer : public ::testing::Environment {
public:
    // Starts the Python server as a child process and waits for the line with its port. If any
    // step fails, port stays 0 and the tests skip themselves.
    void SetUp() override {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        // If fork fails it gives -1: the child's branch is passed over, the pipe ends without a
        // line, and port keeps its 0.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // execl returns only if it fails. _exit then ends the child at once, without running
            // the exit handlers and flushing the buffers it copied from the test program.
            const std::string script = std::string(RELIABILITY_DIR) + "/wfs_server.py";
            ::execl(kPython, "python3", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its own write end by now; otherwise a child that died early would
        // leave fgets waiting for ever instead of meeting the end of the pipe.
        FILE* from = ::fdopen(out[0], "r");
        char line[32] = {};
        if (from != nullptr && std::fgets(line, sizeof line, from) != nullptr) {
            port = std::atoi(line);
        }
        if (from != nullptr) {
            std::fclose(from);
        }
    }
    void TearDown() override {
        // The check matters: kill with -1 would signal every process the user may signal. Waiting
        // afterwards leaves no zombie behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    int port = 0;

private:
    pid_t pid_ = -1;
};

WfsServer* const gWfs =
    static_cast<WfsServer*>(::testing::AddGlobalTestEnvironment(new WfsServer()));

class Wfs : public EndToEnd {
public:
    void SetUp() override {
        if (gWfs->port <= 0) {
            GTEST_SKIP() << "the WFS of the tests (wfs_server.py) did not start";
        }
        EndToEnd::SetUp();
    }
    static std::string Root() { return "http://127.0.0.1:" + std::to_string(gWfs->port); }
};

TEST_F(Wfs, GroupIsNamedAfterTheHostPathAndFeatureTypes) {
    struct Case {
        std::string source;
        std::string group;
    };
    // The path "/" adds nothing to the name, and of the query only TYPENAME does. In the last case
    // %65 is an encoded "e", so the parameter reads access_token only after decoding.
    const std::vector<Case> cases = {
        {"WFS:" + Root() + "/", "127.0.0.1:" + std::to_string(gWfs->port)},
        {"WFS:" + Root() + "/geo/ows?SERVICE=WFS&token=tok-Secret-9",
         "127.0.0.1:" + std::to_string(gWfs->port) + "/geo/ows"},
        {"WFS:" + Root() + "/ows?TYPENAME=t:roads,t:parcels&acc%65ss_token=tok-Secret-9",
         "127.0.0.1:" + std::to_string(gWfs->port) + "/ows t:roads,t:parcels"}};
    for (const Case& c : cases) {
        const Outcome list = Run({c.source, "--list"});
        EXPECT_TRUE(EndedWith(list, {0})) << c.source;
        EXPECT_NE(list.out.find("t:roads  (group " + c.group + ")  Polyline  1 feature"),
                  std::string::npos)
            << c.source << "\n"
            << list.out;
        EXPECT_NE(list.out.find("t:parcels  (group " + c.group + ")  Polygon  1 feature"),
                  std::string::npos)
            << list.out;
        // Searching for the beginning of the token also catches one that is shown cut short.
        EXPECT_EQ(list.out.find("tok-Secret"), std::string::npos) << list.out;
    }
}

TEST_F(Wfs, ServiceThatDoesNotAnswerIsNamedWithoutItsToken) {
    // Port 1 of the loopback refuses at once.
    const Outcome run = Run({"WFS:http://127.0.0.1:1/ows?acc%65ss_token=tok-Secret-9", "--list"});
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_EQ(run.err.find("tok-Secret"), std::string::npos) << run.err;
    // The parameter's name stays as typed, encoded letter included, and only its value is
    // replaced.
    EXPECT_NE(run.err.find("'WFS:http://127.0.0.1:1/ows?acc%65ss_token=***'"), std::string::npos)
        << run.err;
}

} // namespace
} // namespace tarnwick::reliability
