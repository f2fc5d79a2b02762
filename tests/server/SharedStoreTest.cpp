// Several quilla-server processes (the nodes of a cluster) share one database file: what each does at start
// must hold while another does the same.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "server/game/GameSchema.h"
#include "server/store/Connection.h"
#include "server/store/Schema.h"
#include "tests/server/TemporaryFolder.h"

namespace server::store {
namespace {

std::unique_ptr<Connection> OpenOrFail(const std::string& path) {
    std::string error;
    auto connection = Connection::Open(path, Durability::Normal, error);
    EXPECT_TRUE(connection) << error;
    return connection;
}

// One node migrates a fresh file while another, started a moment later, waits for its lock: the second
// must find the work done, not run the first migrations again over the tables they made.
TEST(SharedStoreTest, ANodeThatWaitedForAnotherNodesMigrationFindsTheSchemaCurrent) {
    server::testing::TemporaryFolder folder;
    const std::string path = folder.Path() + "/quilla.db";
    auto first = OpenOrFail(path);
    auto second = OpenOrFail(path);
    ASSERT_TRUE(first && second);

    first->Execute("BEGIN IMMEDIATE");
    auto waiting = std::async(std::launch::async, [&] { return Schema::Migrate(*second); });
    // The second migration is held at the file's write lock (the busy timeout waits for it) until this commits.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    for (const auto& migration : Schema::Migrations()) first->Execute(migration);
    first->Execute("PRAGMA user_version = " + std::to_string(Schema::Migrations().size()));
    first->Execute("COMMIT");

    EXPECT_EQ(waiting.get(), "");
    EXPECT_TRUE(Schema::IsCurrent(*second));
    EXPECT_EQ(game::GameSchema::Migrate(*second), "");
    EXPECT_EQ(game::GameSchema::Migrate(*first), "");
    EXPECT_TRUE(game::GameSchema::IsCurrent(*first));
}

}  // namespace
}  // namespace server::store
