// Jobs that share one commit stay apart: a failing job leaves no trace, the others all commit.
#include <gtest/gtest.h>

#include <thread>

#include "server/store/GroupCommitter.h"
#include "server/store/StoreError.h"
#include "tests/server/TemporaryFolder.h"

namespace server::store {
namespace {

// Both tests go through one GroupCommitter on a fresh database file, whose table is made
// beforehand over a plain connection.
class GroupCommitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto setup = Connection::Open(folder_.Path() + "/jobs.db", Durability::Full, error);
        ASSERT_TRUE(setup) << error;
        setup->Execute("CREATE TABLE rows (job INTEGER NOT NULL, part INTEGER NOT NULL)");
        committer_ = GroupCommitter::Open(folder_.Path() + "/jobs.db", Durability::Full, error);
        ASSERT_TRUE(committer_) << error;
    }

    // Counts through a new connection instead of the committer's, so the number shows what was
    // committed. COUNT(*) gives a row even for a job without any, hence 0 means no rows and -1
    // that the query gave no answer.
    std::int64_t RowsOf(int job) {
        std::string error;
        auto reader = Connection::Open(folder_.Path() + "/jobs.db", Durability::Full, error);
        auto query = reader->Prepare("SELECT COUNT(*) FROM rows WHERE job = ?");
        query.Bind(1, static_cast<std::int64_t>(job));
        return query.Step() ? query.Int(0) : -1;
    }

    testing::TemporaryFolder folder_;
    // Declared after folder_, so it is destroyed first, while the folder object still exists.
    std::unique_ptr<GroupCommitter> committer_;
};

TEST_F(GroupCommitterTest, AFailingJobIsUndoneAloneAndReportedToItsCaller) {
    constexpr int kJobs = 24;
    // One int for each job, sized before the threads start, so each thread writes an element of
    // its own without a lock. A std::vector<bool> would pack several jobs into one byte and make
    // those writes race.
    std::vector<int> faults(kJobs, 0);
    std::vector<std::thread> callers;
    for (int job = 0; job < kJobs; ++job) {
        // job is copied because the loop goes on changing it; the rest is taken by reference,
        // which holds as every thread is joined before these locals end.
        callers.emplace_back([&, job] {
            try {
                committer_->Run([job](Connection& connection) {
                    for (int part = 0; part < 2; ++part) {
                        auto insert = connection.Prepare("INSERT INTO rows (job, part) VALUES (?, ?)");
                        insert.Bind(1, static_cast<std::int64_t>(job)).Bind(2, static_cast<std::int64_t>(part)).Run();
                        // Every third job fails halfway, after one of its two rows is written.
                        if (job % 3 == 0) throw StoreError("job failed halfway", 1);
                    }
                });
            } catch (const StoreError&) {
                faults[static_cast<std::size_t>(job)] = 1;
            }
        });
    }
    // Joining comes before the checks: it ends the jobs and makes the writes to faults visible
    // here.
    for (auto& caller : callers) caller.join();
    for (int job = 0; job < kJobs; ++job) {
        const bool fails = job % 3 == 0;
        EXPECT_EQ(faults[static_cast<std::size_t>(job)], fails ? 1 : 0) << job;
        // Jobs 0, 3, up to 21 fail: 8 of the 24 leave no row, not even the one they had written,
        // and the other 16 keep both of theirs.
        EXPECT_EQ(RowsOf(job), fails ? 0 : 2) << job;
    }
}

TEST_F(GroupCommitterTest, AFaultyStatementFailsItsJobOnly) {
    EXPECT_THROW(
        committer_->Run([](Connection& connection) { connection.Execute("INSERT INTO no_such_table VALUES (1)"); }),
        StoreError);
    // The same committer is used again, to show that the failed statement did not put it out of
    // action.
    committer_->Run([](Connection& connection) { connection.Execute("INSERT INTO rows (job, part) VALUES (99, 0)"); });
    EXPECT_EQ(RowsOf(99), 1);
}

}  // namespace
}  // namespace server::store
