/*
 * Builds a throwaway PostgreSQL cluster with PostGIS and removes it afterwards. Start goes in a
 * fixed order, each step needing the one before: find the programs, make the folder, hand it to
 * the server's user, run initdb, start the server, create role, database and extensions. A failed
 * step puts its cause in `reason` and returns null, and the destructor then stops the server and
 * deletes the folder. Sql connects as the administrator through the socket in that folder, while
 * Connection and Url describe the test user's way in over TCP.
 */
#include "tests/support/PostgisServer.h"

#include "tests/support/LocalServers.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace tarnwick::testing {

namespace fs = std::filesystem;

namespace {

// Debian installs each major version's server programs apart; the newest one found.
std::string ServerPrograms() {
    std::vector<fs::path> found;
    // With an error code the iterator does not throw when the directory is absent; the loop is
    // skipped and the result is empty.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) {
        return "";
    }
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        // Versions are compared as numbers, because as text "9" would sort after "15". The parent
        // of .../15/bin is .../15, whose last part is the version.
        return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
    });
    return found.back().string();
}

} // namespace

std::unique_ptr<PostgisServer> PostgisServer::Start(std::string& reason) {
    // Owned from the first line, so every early return below runs the destructor and cleans up.
    std::unique_ptr<PostgisServer> server(new PostgisServer());
    server->bin_ = ServerPrograms();
    if (server->bin_.empty()) {
        reason = "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/initdb); "
                 "scripts/install-deps.sh installs postgresql-15-postgis-3";
        return nullptr;
    }
    // Short, for the socket's path; readable by the server's user.
    std::string pattern = "/tmp/tarnwick-pg-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        reason = "cannot make a folder for the cluster";
        return nullptr;
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real name. folder_ stays
    // empty until the folder exists, which tells the destructor whether there is anything to
    // delete.
    server->folder_ = pattern;
    // This is mode 0711: other users may pass through the folder but not list it.
    fs::permissions(server->folder_,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Only root has to hand the folder over; any other user runs the server as himself and owns it
    // already.
    if (::geteuid() == 0) {
        const CommandResult owned = RunCommand("chown postgres: " + Quoted(server->folder_));
        if (owned.status != 0) {
            reason = "cannot give the cluster's folder to the postgres user: " + owned.output;
            return nullptr;
        }
    }
    // Local socket connections need no password, which lets Sql log in as postgres without one;
    // TCP connections must give the role's password.
    const CommandResult made = RunCommand(server->AsServerUser(
        Quoted(server->bin_ + "/initdb") + " --no-sync -D " + Quoted(server->folder_ + "/data") +
        " -U postgres -E UTF8 --locale=C --auth-local=trust --auth-host=scram-sha-256"));
    if (made.status != 0) {
        reason = "initdb failed: " + made.output;
        return nullptr;
    }
    if (!server->StartOnFreePort(reason)) {
        return nullptr;
    }
    try {
        // The role comes first because the database names it as owner. CREATE DATABASE has a call
        // of its own, as psql runs the statements of one -c in a single transaction and this one
        // is refused there. Both use "postgres", the database initdb makes.
        server->Sql(std::string("CREATE ROLE ") + kUser + " LOGIN PASSWORD '" + kPassword + "'",
                    "postgres");
        server->Sql(std::string("CREATE DATABASE ") + kDatabase + " OWNER " + kUser, "postgres");
        server->Sql("CREATE EXTENSION postgis; CREATE EXTENSION dblink; GRANT EXECUTE ON "
                    "FUNCTION dblink_exec(text, text) TO " +
                    std::string(kUser));
    } catch (const std::exception& e) {
        reason = std::string("the server started but PostGIS could not be set up: ") + e.what();
        return nullptr;
    }
    return server;
}

PostgisServer::~PostgisServer() {
    // The server must be down before its files are deleted.
    StopNow();
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::string PostgisServer::AsServerUser(const std::string& command) const {
    // PostgreSQL will not run as root; from the cluster's folder, which that user may enter.
    const std::string inFolder = "cd " + Quoted(folder_) + " && " + command;
    // The line is quoted again as a whole, so the outer shell passes it to sh -c as one argument.
    return ::geteuid() == 0 ? "runuser -u postgres -- sh -c " + Quoted(inFolder) : inFolder;
}

bool PostgisServer::StartOnFreePort(std::string& reason) {
    // Another test program may take the port between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt probes anew, and Restart reads the port from port_.
        port_ = FreeLoopbackPort();
        if (Restart()) {
            return true;
        }
    }
    reason =
        "the server did not start:\n" + RunCommand("tail -n 20 " + Quoted(folder_ + "/log")).output;
    return false;
}

// Starts the server on the existing data and the current port_, so after StopNow the data and
// earlier connection strings still hold. The -k option puts the socket in folder_, where Sql looks
// for it. Without fsync it runs faster, and the cluster need not survive a machine crash.
bool PostgisServer::Restart() {
    const std::string options = "-p " + std::to_string(port_) + " -k " + folder_ +
                                " -c listen_addresses=127.0.0.1 -c fsync=off";
    const CommandResult started = RunCommand(
        AsServerUser(Quoted(bin_ + "/pg_ctl") + " -D " + Quoted(folder_ + "/data") + " -l " +
                     Quoted(folder_ + "/log") + " -w -t 60 -o " + Quoted(options) + " start"));
    // With -w, pg_ctl waits up to 60 seconds, so status 0 means the server is ready for
    // connections.
    running_ = started.status == 0;
    return running_;
}

void PostgisServer::StopNow() {
    if (!running_) {
        return;
    }
    // Immediate mode does not wait for clients to disconnect; the next start recovers from the
    // write-ahead log.
    RunCommand(AsServerUser(Quoted(bin_ + "/pg_ctl") + " -D " + Quoted(folder_ + "/data") +
                            " -m immediate -w stop"));
    running_ = false;
}

std::string PostgisServer::Connection(const std::string& extra) const {
    return "PG:host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + kDatabase +
           " user=" + kUser + " password=" + kPassword + (extra.empty() ? "" : " " + extra);
}

std::string PostgisServer::Url() const {
    // User and password go in unescaped, so these constants must not hold characters with a
    // meaning in a URL, such as @ or /.
    return std::string("postgresql://") + kUser + ":" + kPassword +
           "@127.0.0.1:" + std::to_string(port_) + "/" + kDatabase;
}

std::string PostgisServer::Sql(const std::string& sql, const std::string& database) const {
    // -X ignores the user's psqlrc and -At prints bare values without headings or padding, so
    // callers can compare the text directly. ON_ERROR_STOP makes a failed statement show in the
    // exit status.
    const CommandResult ran = RunCommand(
        Quoted(bin_ + "/psql") + " -X -q -At -v ON_ERROR_STOP=1 -h " + Quoted(folder_) + " -p " +
        std::to_string(port_) + " -U postgres -d " + Quoted(database) + " -c " + Quoted(sql));
    if (ran.status != 0) {
        throw std::runtime_error("psql failed on " + sql + ":\n" + ran.output);
    }
    return ran.output;
}

void PostgisServer::Load(const std::string& dataset, const std::string& table,
                         const std::string& options) const {
    // Loads as the test user, who therefore owns the table. The options are left unquoted so that
    // the shell splits them into separate arguments; a value with spaces must come already quoted.
    const CommandResult loaded =
        RunCommand("ogr2ogr -f PostgreSQL " + Quoted(Connection()) + " " + Quoted(dataset) +
                   " -nln " + Quoted(table) + " " + options);
    if (loaded.status != 0) {
        throw std::runtime_error("ogr2ogr could not load " + dataset + ":\n" + loaded.output);
    }
}

} // namespace tarnwick::testing
