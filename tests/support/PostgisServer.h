#pragma once
// A PostgreSQL server with PostGIS of the tests' own: a cluster in a temporary folder, on a free
// loopback port, its socket in that folder, started once for a test program and stopped after.
// PostgreSQL refuses to run as root, so as root the server runs as the `postgres` system user.

#include <memory>
#include <string>

namespace tarnwick::testing {

class PostgisServer {
public:
    // The role the tests connect as over TCP, with a password the server asks for.
    static constexpr const char* kUser = "analyst";
    static constexpr const char* kPassword = "Tarn-s3cret!";
    static constexpr const char* kDatabase = "gis";

    // A running server with the database and PostGIS in it, or none and why in `reason`.
    static std::unique_ptr<PostgisServer> Start(std::string& reason);
    ~PostgisServer();
    PostgisServer(const PostgisServer&) = delete;
    PostgisServer& operator=(const PostgisServer&) = delete;

    int Port() const { return port_; }
    // "PG:host=127.0.0.1 port=N dbname=gis user=analyst password=...", then `extra`.
    std::string Connection(const std::string& extra = "") const;
    // postgresql://analyst:...@127.0.0.1:N/gis
    std::string Url() const;

    // Runs SQL as the superuser; throws with psql's message when it fails. Gives psql's
    // unaligned, tuples-only output.
    std::string Sql(const std::string& sql, const std::string& database = kDatabase) const;
    // Loads a dataset's layer into a table with ogr2ogr, as the tests' role; `options` are
    // further ogr2ogr arguments, already quoted.
    void Load(const std::string& dataset, const std::string& table,
              const std::string& options = "") const;

    // Stops at once, as a crash or an operator would; Start() brings it back on the same port.
    void StopNow();
    bool Restart();

private:
    PostgisServer() = default;
    std::string AsServerUser(const std::string& command) const;
    bool StartOnFreePort(std::string& reason);

    std::string bin_;
    std::string folder_;
    int port_ = 0;
    bool running_ = false;
};

} // namespace tarnwick::testing
