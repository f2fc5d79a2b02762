/*
 * Gives each test its own store: a file path for SQLite, or a newly created database in one
 * cluster that the whole program shares.
 */
#include "tests/support/TestStore.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "tests/support/PostgresCluster.h"

namespace testsupport {

namespace {

// Call this only when IsPostgres holds, as the variable is read without a check. The static object
// lives until the program ends; its destructor then stops a cluster started here and leaves an
// attached one running.
PostgresCluster& Cluster() {
    static std::mutex mutex;
    static std::unique_ptr<PostgresCluster> cluster;
    std::lock_guard lock(mutex);
    if (cluster) return *cluster;
    const std::string store = std::getenv("QUILLA_TEST_STORE");
    // A state file that is missing or empty falls through to starting a cluster.
    if (const auto colon = store.find(':'); colon != std::string::npos) {
        std::ifstream file(store.substr(colon + 1));
        std::string folder;
        if (std::getline(file, folder) && !folder.empty()) {
            cluster = PostgresCluster::Attach(folder);
            return *cluster;
        }
    }
    std::string error;
    cluster = PostgresCluster::Start({}, error);
    if (!cluster) throw std::runtime_error("cannot start a PostgreSQL cluster for the tests: " + error);
    return *cluster;
}

std::string NewDatabaseName() {
    static std::atomic<int> count{0};
    // The process id keeps apart programs sharing one cluster, and the counter the stores within
    // one: test_4321_1, then test_4321_2.
    return "test_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
}

}  // namespace

bool TestStore::IsPostgres() {
    const char* store = std::getenv("QUILLA_TEST_STORE");
    return store && (std::string(store) == "postgresql" || std::string(store).starts_with("postgresql:"));
}

TestStore::TestStore(const std::string& folder) {
    if (!IsPostgres()) {
        address_ = folder + "/quilla.db";
        return;
    }
    database_ = NewDatabaseName();
    std::string error;
    if (!Cluster().CreateDatabase(database_, error)) throw std::runtime_error(error);
    address_ = Cluster().Address(database_);
}

TestStore::~TestStore() {
    // The name is set only for PostgreSQL, so an SQLite file stays where it is.
    if (database_.empty()) return;
    std::string error;
    Cluster().DropDatabase(database_, error);
}

}  // namespace testsupport
