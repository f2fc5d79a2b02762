// What the stores rely on from a connection, the same on the run's store (SQLite or PostgreSQL): the rows a
// write changed, the id of the row an insert made, and a writing transaction undone as a whole.
#include <gtest/gtest.h>

#include "server/store/Connection.h"
#include "server/store/Transaction.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/TestStore.h"

namespace server::store {
namespace {

class StoreConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        connection_ = Connection::Open(store_.Address(), Durability::Normal, error);
        ASSERT_TRUE(connection_) << error;
        connection_->Execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, text TEXT)");
    }

    std::int64_t Insert(std::int64_t owner, const std::string& text) {
        connection_->Prepare("INSERT INTO notes (owner, text) VALUES (?, ?)")
            .Bind(1, owner)
            .Bind(2, std::string_view(text))
            .Run();
        return connection_->LastInsertId();
    }

    std::int64_t Count() {
        auto query = connection_->Prepare("SELECT COUNT(*) FROM notes");
        return query.Step() ? query.Int(0) : -1;
    }

    testing::TemporaryFolder folder_;
    testsupport::TestStore store_{folder_.Path()};
    std::unique_ptr<Connection> connection_;
};

TEST_F(StoreConnectionTest, ChangesCountsTheLastWriteAndAReadLeavesIt) {
    const std::int64_t first = Insert(7, "a");
    EXPECT_EQ(Insert(7, "b"), first + 1);
    Insert(8, "c");
    connection_->Prepare("UPDATE notes SET text = 'x' WHERE owner = ?").Bind(1, 7).Run();
    EXPECT_EQ(connection_->Changes(), 2);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(connection_->Changes(), 2);
    connection_->Prepare("DELETE FROM notes WHERE owner = ?").Bind(1, 99).Run();
    EXPECT_EQ(connection_->Changes(), 0);
}

TEST_F(StoreConnectionTest, AWritingTransactionIsUndoneWholeUnlessCommitted) {
    {
        Transaction transaction(*connection_);
        Insert(1, "kept");
        transaction.Commit();
    }
    {
        Transaction transaction(*connection_);
        Insert(2, "undone");
        Insert(3, "undone");
    }
    EXPECT_EQ(Count(), 1);
    auto query = connection_->Prepare("SELECT text, owner FROM notes WHERE text = ? AND owner = ?");
    query.Bind(1, std::string_view("kept")).Bind(2, 1);
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), "kept");
    EXPECT_FALSE(query.IsNull(0));
}

}  // namespace
}  // namespace server::store
