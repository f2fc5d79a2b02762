// What the stores rely on from a connection, the same on the run's store (SQLite or PostgreSQL): the rows a
// write changed, the id of the row an insert made, a writing transaction undone as a whole, and writes sent
// without waiting for their answers, whose faults still fail their transaction.
#include <gtest/gtest.h>

#include "server/store/Connection.h"
#include "server/store/StoreError.h"
#include "server/store/Transaction.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/TestStore.h"

namespace server::store {
namespace {

// Each test opens its own connection to a new table. Insert waits for the store's answer and
// SendInsert does not; the tests use the difference to see when a fault comes out.
class StoreConnectionTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test's body, so no test uses a null
    // connection.
    void SetUp() override {
        std::string error;
        connection_ = Connection::Open(store_.Address(), Durability::Normal, error);
        ASSERT_TRUE(connection_) << error;
        connection_->Execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, text TEXT)");
    }

    // Leaves the id to the store and returns the one it chose. LastInsertId is read straight after
    // Run, before another insert can change it.
    std::int64_t Insert(std::int64_t owner, const std::string& text) {
        connection_->Prepare("INSERT INTO notes (owner, text) VALUES (?, ?)")
            .Bind(1, owner)
            .Bind(2, std::string_view(text))
            .Run();
        return connection_->LastInsertId();
    }

    // An insert with its own id, sent without waiting for its answer.
    void SendInsert(std::int64_t id, std::int64_t owner, const std::string& text) {
        // The id is given by the caller, because reading back one chosen by the store would mean
        // waiting for the answer.
        connection_->Prepare("INSERT INTO notes (id, owner, text) VALUES (?, ?, ?)")
            .Bind(1, id)
            .Bind(2, owner)
            .Bind(3, std::string_view(text))
            .Send();
    }

    // A COUNT always gives one row, so -1 means that the query gave none and cannot be mistaken
    // for an empty table.
    std::int64_t Count() {
        auto query = connection_->Prepare("SELECT COUNT(*) FROM notes");
        return query.Step() ? query.Int(0) : -1;
    }

    // The order matters: store_ is built from the folder's path, and destruction runs in reverse,
    // so the connection closes before its store and folder go.
    testing::TemporaryFolder folder_;
    testsupport::TestStore store_{folder_.Path()};
    std::unique_ptr<Connection> connection_;
};

TEST_F(StoreConnectionTest, ChangesCountsTheLastWriteAndAReadLeavesIt) {
    const std::int64_t first = Insert(7, "a");
    EXPECT_EQ(Insert(7, "b"), first + 1);
    Insert(8, "c");
    // Two of the three rows belong to owner 7, so the count is 2, even though the insert before it
    // changed one row.
    connection_->Prepare("UPDATE notes SET text = 'x' WHERE owner = ?").Bind(1, 7).Run();
    EXPECT_EQ(connection_->Changes(), 2);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(connection_->Changes(), 2);
    // No row has owner 99. The count must become 0, not stay at the 2 of the update.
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
        // Leaves the scope without Commit, so the destructor has to undo both inserts; undoing
        // just the last would make the count 2.
        Transaction transaction(*connection_);
        Insert(2, "undone");
        Insert(3, "undone");
    }
    EXPECT_EQ(Count(), 1);
    // Text and integer parameters are bound together, to show that both kinds find the row on
    // either store.
    auto query = connection_->Prepare("SELECT text, owner FROM notes WHERE text = ? AND owner = ?");
    query.Bind(1, std::string_view("kept")).Bind(2, 1);
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), "kept");
    EXPECT_FALSE(query.IsNull(0));
}

TEST_F(StoreConnectionTest, WritesSentWithoutWaitingAreSeenByTheNextReadAndKeptByTheCommit) {
    {
        Transaction transaction(*connection_);
        SendInsert(1, 10, "a");
        SendInsert(2, 10, "b");
        // The read must come after the two inserts sent before it, and it sees them although they
        // are not committed yet.
        EXPECT_EQ(Count(), 2);
        SendInsert(3, 10, "c");
        transaction.Commit();
    }
    // With no transaction around it the write stands by itself, and the next read finds it: 3
    // committed rows and this one make 4.
    SendInsert(4, 11, "outside a transaction");
    EXPECT_EQ(Count(), 4);
}

// A duplicate id among writes sent without waiting, its fault read with the next statement or with the COMMIT.
class SentWriteFaultTest : public StoreConnectionTest, public ::testing::WithParamInterface<bool> {};

// Rows 2 and 3 are valid and stand on each side of the duplicate, so the final count shows whether
// anything around the fault was kept.
TEST_P(SentWriteFaultTest, FailsItsTransactionWhichKeepsNothing) {
    ASSERT_EQ(Insert(1, "kept"), 1);
    // Tells no exception at all, which leaves "none", from an exception with an empty state, which
    // is what SQLite gives.
    std::string fault = "none";
    try {
        Transaction transaction(*connection_);
        SendInsert(2, 2, "undone");
        SendInsert(1, 2, "duplicate");
        SendInsert(3, 2, "undone");
        // With true this read is the first to wait for answers, so the fault comes out here and
        // Commit is never reached; with false it comes out of Commit.
        if (GetParam()) Count();
        transaction.Commit();
    } catch (const StoreError& error) {
        fault = error.SqlState();
    }
    // The committers run a request again on a duplicate key, so its state must come through.
    EXPECT_EQ(fault, testsupport::TestStore::IsPostgres() ? "23505" : "");
    EXPECT_EQ(Count(), 1);
    {
        // The fault must not stay with the connection: a later transaction on it commits normally,
        // and the count goes from 1 to 2.
        Transaction transaction(*connection_);
        SendInsert(4, 4, "after");
        transaction.Commit();
    }
    EXPECT_EQ(Count(), 2);
}

// The test names say where the fault is expected to come out, in place of true and false.
INSTANTIATE_TEST_SUITE_P(ReadAt, SentWriteFaultTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TheNextRead" : "TheCommit"; });

// PostgreSQL answers the COMMIT of a failed transaction with a rollback and no error. The
// connection has to turn that into a fault, or the caller would believe his rows were kept.
TEST_F(StoreConnectionTest, ACommitOfATransactionPostgresqlFailedIsAFaultNotACommit) {
    if (!testsupport::TestStore::IsPostgres()) GTEST_SKIP() << "SQLite undoes the failed statement alone";
    connection_->Execute("BEGIN");
    Insert(1, "undone");
    EXPECT_THROW(connection_->Execute("SELECT no_such_column FROM notes"), StoreError);
    EXPECT_THROW(connection_->Execute("COMMIT"), StoreError);
    EXPECT_EQ(Count(), 0);
}

TEST_F(StoreConnectionTest, ASessionLostWithWritesInFlightFailsTheCommitAndTheNextTransactionConnectsAgain) {
    if (!testsupport::TestStore::IsPostgres()) GTEST_SKIP() << "a test of PostgreSQL sessions";
    ASSERT_EQ(Insert(1, "kept"), 1);
    // The server process behind this connection, read before the transaction starts, so that the
    // second connection can end exactly that session.
    auto backend = connection_->Prepare("SELECT pg_backend_pid()");
    ASSERT_TRUE(backend.Step());
    const std::int64_t pid = backend.Int(0);
    std::string error;
    auto other = Connection::Open(store_.Address(), Durability::Normal, error);
    ASSERT_TRUE(other) << error;
    std::string fault = "none";
    try {
        Transaction transaction(*connection_);
        // Sent with no answer read, so this connection does not yet know whether the row arrived
        // when its session ends.
        SendInsert(2, 2, "in flight");
        // Waits up to 10 s for the session to end.
        auto end = other->Prepare("SELECT pg_terminate_backend(?, 10000)");
        end.Bind(1, pid);
        ASSERT_TRUE(end.Step());
        ASSERT_EQ(end.Int(0), 1);
        // The first call on this connection since the session ended, so it is where the loss must
        // show.
        transaction.Commit();
    } catch (const StoreError& lost) {
        fault = lost.SqlState();
    }
    // Class 08 is a connection failure and 57P a shutdown by an operator. Which one comes depends
    // on whether the server's last message was read before the socket closed.
    EXPECT_TRUE(fault.starts_with("08") || fault.starts_with("57P")) << fault;
    // The row in flight was never committed and went with its session; only row 1 is left.
    EXPECT_EQ(Count(), 1);
    {
        Transaction transaction(*connection_);
        SendInsert(3, 3, "on the new session");
        transaction.Commit();
    }
    EXPECT_EQ(Count(), 2);
}

}  // namespace
}  // namespace server::store
