/*
 * Builds a throwaway PostgreSQL cluster by running initdb and pg_ctl as child processes, and
 * manages its databases over libpq. Start makes the folder, fills it, appends the settings and
 * then starts the server, in that order. The folder's path is the state that the rest works from:
 * the data, the log and the socket are all found under it. Whether the object owns the cluster
 * decides if its destructor stops the server and deletes the folder.
 */
#include "tests/support/PostgresCluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/ChildProcess.h"

namespace testsupport {

namespace {

constexpr const char* kRunAs = "quilla-pg";
constexpr const char* kRole = "quilla";

// The newest PostgreSQL's programs that Debian installed.
std::string ProgramFolder() {
    std::string best;
    int bestVersion = -1;
    std::error_code code;
    // With the error code, a missing directory gives an empty loop instead of an exception, and
    // the result stays empty.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", code)) {
        const auto bin = entry.path() / "bin";
        const std::string name = entry.path().filename().string();
        // Only names made wholly of digits get past this test, which std::stoi below relies on.
        if (!std::filesystem::exists(bin / "initdb") || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Compared as numbers, 16 beats 9; as text, "9" would come after "16".
        if (std::stoi(name) > bestVersion) {
            bestVersion = std::stoi(name);
            best = bin.string();
        }
    }
    return best;
}

bool IsRoot() { return ::geteuid() == 0; }

// For root, {initdb, -D, ...} becomes {runuser, -u, quilla-pg, --, initdb, -D, ...}. The "--" ends
// runuser's own options, so that -D reaches initdb.
std::vector<std::string> AsClusterUser(std::vector<std::string> command) {
    if (!IsRoot()) return command;
    const std::string runuser = std::filesystem::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser" : "/sbin/runuser";
    std::vector<std::string> wrapped = {runuser, "-u", kRunAs, "--"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

bool RunProgram(const std::vector<std::string>& command, std::string& error) {
    ChildProcess child(ChildProcess::Options{command, {}, {}, false});
    if (!child.Started()) {
        error = "cannot start " + command.front();
        return false;
    }
    // The output is drained before the wait, since a child blocked on a full pipe would never
    // exit. Only standard output is collected for the error text; standard error goes straight
    // through.
    const std::string output = child.ReadAll(std::chrono::seconds(90));
    const auto status = child.Wait(std::chrono::seconds(90));
    if (status && *status == 0) return true;
    error =
        command.front() + " failed (" + (status ? std::to_string(*status) : std::string("no exit")) + "): " + output;
    return false;
}

std::string MakeFolder(std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-pg-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on. The folder
    // is open to its owner alone, which is why a root run must hand it to the cluster's user
    // below.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder";
        return {};
    }
    if (IsRoot()) {
        const passwd* user = ::getpwnam(kRunAs);
        if (!user) {
            error = std::string("no user ") + kRunAs + " to run PostgreSQL as (run scripts/install-deps as root)";
            std::filesystem::remove_all(pattern);
            return {};
        }
        if (::chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = "cannot give the cluster's folder to " + std::string(kRunAs);
            std::filesystem::remove_all(pattern);
            return {};
        }
    }
    return pattern;
}

}  // namespace

std::unique_ptr<PostgresCluster> PostgresCluster::Start(const Options& options, std::string& error) {
    const std::string programs = ProgramFolder();
    if (programs.empty()) {
        error = "PostgreSQL is not installed (scripts/install-deps installs it)";
        return nullptr;
    }
    const std::string folder = MakeFolder(error);
    if (folder.empty()) return nullptr;
    // Owned from before initdb runs, so that each early return below removes the folder through
    // the destructor.
    auto cluster = std::unique_ptr<PostgresCluster>(new PostgresCluster(folder, true));
    const std::string data = folder + "/data";
    if (!RunProgram(AsClusterUser({programs + "/initdb", "-D", data, "-U", kRole, "--auth=trust", "-E", "UTF8",
                                   "--locale=C", "--no-sync", "--no-instructions"}),
                    error)) {
        return nullptr;
    }
    {
        // Appended because the last value of a setting in this file is the one that counts. The
        // block closes the file before the server reads it.
        std::ofstream conf(data + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << folder << "'\n"
             << "max_connections = " << options.maxConnections << "\n"
             << "fsync = " << (options.durable ? "on" : "off") << "\n"
             << "full_page_writes = " << (options.durable ? "on" : "off") << "\n"
             << "shared_buffers = 64MB\n";
        if (!conf) {
            error = "cannot write the cluster's settings";
            return nullptr;
        }
    }
    if (!cluster->StartServer(error)) return nullptr;
    return cluster;
}

std::unique_ptr<PostgresCluster> PostgresCluster::Attach(const std::string& folder) {
    return std::unique_ptr<PostgresCluster>(new PostgresCluster(folder, false));
}

bool PostgresCluster::Remove(const std::string& folder, std::string& error) {
    // Not owned, so that this object's destructor does not stop and remove a second time. The
    // folder goes even when stopping fails; the result tells only about the stop.
    PostgresCluster cluster(folder, false);
    const bool stopped = cluster.StopServer(error);
    std::error_code code;
    std::filesystem::remove_all(folder, code);
    return stopped;
}

PostgresCluster::~PostgresCluster() {
    if (!owned_) return;
    // A local error, so that the stop's message does not replace the reason Start is about to
    // report.
    std::string error;
    StopServer(error);
    std::error_code code;
    std::filesystem::remove_all(folder_, code);
}

// The host parameter is a directory, which makes libpq use the Unix socket in it. Both the name
// and the folder go in without escaping.
std::string PostgresCluster::Address(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + folder_ + "&user=" + kRole;
}

bool PostgresCluster::Control(const std::vector<std::string>& arguments, std::string& error) const {
    // pg_ctl waits up to 60 seconds for the server, less than the 90 that RunProgram allows, so
    // its own failure message arrives first.
    std::vector<std::string> command = {ProgramFolder() + "/pg_ctl", "-D", folder_ + "/data", "-w", "-t", "60"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(AsClusterUser(command), error);
}

// An immediate stop skips the shutdown checkpoint, so the next start recovers from the write-ahead
// log.
bool PostgresCluster::StopServer(std::string& error) { return Control({"-m", "immediate", "stop"}, error); }

bool PostgresCluster::StartServer(std::string& error) {
    // With a log file the server does not keep pg_ctl's standard output, which RunProgram reads
    // until it closes.
    return Control({"-l", folder_ + "/server.log", "start"}, error);
}

bool PostgresCluster::Administer(const std::string& sql, std::string& error) const {
    // Uses the "postgres" database that initdb creates, because a database cannot be dropped over
    // a connection to itself.
    PGconn* connection = PQconnectdb(Address("postgres").c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        error = std::string("cannot connect to the test cluster: ") + PQerrorMessage(connection);
        PQfinish(connection);
        return false;
    }
    PGresult* result = PQexec(connection, sql.c_str());
    // Holds for commands that return no rows; a SELECT would count as a failure here.
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    // The message belongs to the result, so it is copied before PQclear.
    if (!done) error = sql + ": " + PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    return done;
}

bool PostgresCluster::CreateDatabase(const std::string& name, std::string& error) const {
    // The name is not quoted, so PostgreSQL folds it to lower case while Address keeps it as
    // given: use plain lower-case names.
    return Administer("CREATE DATABASE " + name, error);
}

bool PostgresCluster::DropDatabase(const std::string& name, std::string& error) const {
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    return Administer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", error);
}

}  // namespace testsupport
