// The money of the tables: fees all or nothing and once, the prize once, and the refund of a match the
// server never finished, each wallet back to what it was; every test ends with the money audit.
#include <gtest/gtest.h>

#include "server/game/TableLedger.h"
#include "server/store/Transaction.h"
#include "tests/gameserver/GameWorld.h"
#include "tests/server/MoneyAuditRun.h"

namespace server::game::testing {
namespace {

// Checks the ledger that takes table fees, pays prizes and gives fees back, against the database
// that world_ holds. Each step goes through Write, which gives it its own transaction and ledger
// object, so one step learns of another only through what was stored. Accounts are funded and
// balances read through world_, outside those steps. A table is opened, then either settled or
// refunded as interrupted, and the tests repeat these calls to show that the money moves once.
// TearDown audits the same database after each test.
class TableLedgerTest : public ::testing::Test {
protected:
    // GoogleTest calls this before it destroys the fixture, so world_ and its database are still
    // there to audit, even when an assertion in the test has failed.
    void TearDown() override { EXPECT_TRUE(server::testing::BooksHold(world_.DbPath())); }

    // The default fee of 1000 is within Asha's 5000 but above Ravi's 500, so a test that needs
    // both to pay passes a fee of 100 or credits Ravi first.
    TableTerms Terms(const std::string& tableId, std::int64_t feePaise = 1000) const {
        return TableTerms{tableId, "classic-2-10", TableKind::Public, 2, "Classic", feePaise, 1000};
    }

    // Runs one step of the ledger in its own transaction, as the money writer does.
    template <typename Step>
    auto Write(Step step) {
        auto connection = world_.Pool().Acquire();
        store::Transaction transaction(*connection);
        TableLedger ledger(*connection);
        // The answer is kept until after the commit, so a step has to return something, and
        // nothing that points into ledger, which is gone when this call ends.
        auto result = step(ledger);
        // Commits whatever the step answered, a refusal included, so a ledger call that refuses
        // must itself leave nothing half done. A step that throws never gets here.
        transaction.Commit();
        return result;
    }

    static constexpr std::int64_t kNow = 1'800'000'000;
    // Must stay above the players: members are initialised in the order they are declared, and
    // both accounts are created through world_.
    GameWorld world_;
    PlayerIdentity asha_ = world_.Account("Asha", 5000);
    PlayerIdentity ravi_ = world_.Account("Ravi", 500);
};

TEST_F(TableLedgerTest, OpeningIsAllOrNothing) {
    const auto outcome = Write([&](TableLedger& ledger) {
        return ledger.Open(Terms("T1"), {asha_.accountId, ravi_.accountId}, kNow);
    });
    EXPECT_FALSE(outcome.isOpened);
    EXPECT_EQ(outcome.shortOfMoney, std::vector<std::int64_t>{ravi_.accountId});
    EXPECT_EQ(world_.Balances(asha_.accountId).mainPaise, 5000) << "the one who could pay paid nothing either";
    // The refused opening was committed by Write all the same, so this shows that Open left no
    // table record behind.
    EXPECT_FALSE(Write([&](TableLedger& ledger) { return ledger.Find("T1").has_value(); }));
}

TEST_F(TableLedgerTest, FeesAreTakenOncePerTableAndPlayer) {
    // Lifts Ravi to 1500, so one fee of 1000 leaves the 500 checked below and a second could not
    // be paid.
    world_.Credit(ravi_.accountId, store::Wallet::Main, 1000);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A repeated opening still reports success; that no fee was taken again shows only in the
        // balances and in the two stake entries, one for each player.
        EXPECT_TRUE(Write([&](TableLedger& ledger) {
                        return ledger.Open(Terms("T1"), {asha_.accountId, ravi_.accountId}, kNow);
                    }).isOpened);
    }
    EXPECT_EQ(world_.Balances(asha_.accountId).mainPaise, 4000);
    EXPECT_EQ(world_.Balances(ravi_.accountId).mainPaise, 500);
    EXPECT_EQ(world_.LedgerCount("stake", "T1"), 2);
}

TEST_F(TableLedgerTest, ThePrizeIsPaidOnceIntoTheWinWallet) {
    Write([&](TableLedger& ledger) { return ledger.Open(Terms("T1", 100), {asha_.accountId, ravi_.accountId}, kNow); });
    EXPECT_TRUE(Write([&](TableLedger& ledger) { return ledger.Settle("T1", asha_.accountId, 180, kNow); }));
    // The first settlement stands: the same winner again, another winner and an unknown table are
    // each answered with false, and the balances below stay as the first call left them.
    EXPECT_FALSE(Write([&](TableLedger& ledger) { return ledger.Settle("T1", asha_.accountId, 180, kNow); }));
    EXPECT_FALSE(Write([&](TableLedger& ledger) { return ledger.Settle("T1", ravi_.accountId, 180, kNow); }));
    EXPECT_FALSE(Write([&](TableLedger& ledger) { return ledger.Settle("T404", asha_.accountId, 180, kNow); }));
    EXPECT_EQ(world_.Balances(asha_.accountId).winPaise, 180);
    EXPECT_EQ(world_.Balances(ravi_.accountId).winPaise, 0);
    EXPECT_EQ(world_.LedgerCount("payout", "T1"), 1);
    const auto record = Write([&](TableLedger& ledger) { return ledger.Find("T1"); });
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, TableRecordStatus::Finished);
    EXPECT_EQ(record->winnerAccountId, asha_.accountId);
}

TEST_F(TableLedgerTest, AComputerWinnerLeavesThePrizeWithTheHouse) {
    Write([&](TableLedger& ledger) { return ledger.Open(Terms("T1", 100), {asha_.accountId}, kNow); });
    // Account 0 stands for a winner with no account. The table settles, yet no payout is entered
    // and Asha is down only her fee, 5000 - 100 = 4900.
    EXPECT_TRUE(Write([&](TableLedger& ledger) { return ledger.Settle("T1", 0, 180, kNow); }));
    EXPECT_EQ(world_.Balances(asha_.accountId).AvailablePaise(), 4900);
    EXPECT_EQ(world_.LedgerCount("payout", "T1"), 0);
}

// A fee paid from several wallets goes back to each of them; a finished table keeps its money; a second
// refund finds nothing more to do.
TEST_F(TableLedgerTest, TablesLeftRunningAreRefundedWalletByWalletOnce) {
    // The wallets hold 300 main, 200 bonus and 1000 win, 1500 in all. No single pair covers the
    // fee without the win wallet, so 1000 has to come from several and leaves 500.
    const auto mixed = world_.Account("Mixed", 300);
    world_.Credit(mixed.accountId, store::Wallet::Bonus, 200);
    world_.Credit(mixed.accountId, store::Wallet::Win, 1000);
    Write([&](TableLedger& ledger) {
        return ledger.Open(Terms("T1", 1000), {mixed.accountId, asha_.accountId}, kNow);
    });
    Write([&](TableLedger& ledger) { return ledger.Open(Terms("T2", 100), {asha_.accountId, ravi_.accountId}, kNow); });
    Write([&](TableLedger& ledger) { return ledger.Settle("T2", ravi_.accountId, 180, kNow); });
    EXPECT_EQ(world_.Balances(mixed.accountId).AvailablePaise(), 500);
    const auto refunded = Write([&](TableLedger& ledger) { return ledger.RefundInterrupted(kNow); });
    // T2 was settled before the refund ran, so only T1 is named.
    EXPECT_EQ(refunded, std::vector<std::string>{"T1"});
    const auto balances = world_.Balances(mixed.accountId);
    EXPECT_EQ(balances.mainPaise, 300);
    EXPECT_EQ(balances.bonusPaise, 200);
    EXPECT_EQ(balances.winPaise, 1000);
    // Asha gets back the 1000 for T1 but not the 100 for T2, which was played to its end.
    EXPECT_EQ(world_.Balances(asha_.accountId).mainPaise, 5000 - 100);
    EXPECT_EQ(world_.Balances(ravi_.accountId).AvailablePaise(), 500 - 100 + 180);
    EXPECT_TRUE(Write([&](TableLedger& ledger) { return ledger.RefundInterrupted(kNow); }).empty());
    EXPECT_EQ(Write([&](TableLedger& ledger) { return ledger.Find("T1"); })->status, TableRecordStatus::Refunded);
    EXPECT_FALSE(Write([&](TableLedger& ledger) { return ledger.Settle("T1", asha_.accountId, 1800, kNow); }))
        << "a refunded table pays nothing";
}

}  // namespace
}  // namespace server::game::testing
