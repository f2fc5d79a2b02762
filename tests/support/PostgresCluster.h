#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A private PostgreSQL cluster for tests: initdb in a new temporary folder, a server (pg_ctl) listening only
// on a Unix socket in that folder, no TCP. PostgreSQL refuses to run as root, so a test run as root runs
// the cluster's programs as the unprivileged user quilla-pg (made by scripts/install-deps). The role
// "quilla" owns everything and needs no password: only who can reach the folder can connect.
class PostgresCluster {
public:
    struct Options {
        // Off, the cluster skips its disk flushes (fsync), which the tests of logic never need; on, its
        // commits are as durable as a production server's.
        bool durable = false;
        int maxConnections = 400;
    };

    // Creates and starts a cluster; nothing (and the reason in error) when it cannot.
    static std::unique_ptr<PostgresCluster> Start(const Options& options, std::string& error);
    // The cluster another process started in this folder: this object neither stops nor removes it.
    static std::unique_ptr<PostgresCluster> Attach(const std::string& folder);
    // Stops the cluster of this folder and removes the folder (the end of a cluster that Start left
    // running for other processes).
    static bool Remove(const std::string& folder, std::string& error);
    // Stops the server and removes the folder when this object started it.
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    const std::string& Folder() const { return folder_; }
    // The libpq address of a database of this cluster.
    std::string Address(const std::string& database) const;
    bool CreateDatabase(const std::string& name, std::string& error) const;
    bool DropDatabase(const std::string& name, std::string& error) const;

    // Ends the server at once, as a crash would (pg_ctl stop -m immediate); StartServer brings it back on
    // the same data, as after a restart.
    bool StopServer(std::string& error);
    bool StartServer(std::string& error);
    // Keeps the cluster running after this object goes (for a fixture that other processes use).
    void Release() { owned_ = false; }

private:
    PostgresCluster(std::string folder, bool owned) : folder_(std::move(folder)), owned_(owned) {}
    bool Control(const std::vector<std::string>& arguments, std::string& error) const;
    bool Administer(const std::string& sql, std::string& error) const;

    std::string folder_;
    bool owned_;
};

}  // namespace testsupport
