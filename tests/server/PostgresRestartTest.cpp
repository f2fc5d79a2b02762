// PostgreSQL ended at once in the middle of money requests and started again: each request in flight either
// succeeds or is answered with an error, none is half-applied, a request sent again with its key applies
// once, and the same server answers again once the database is back, without a restart of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "server/store/Connection.h"
#include "tests/server/MoneyAuditRun.h"
#include "tests/server/TestServer.h"
#include "tests/support/PostgresCluster.h"

namespace server::testing {
namespace {

constexpr const char* kWithdraw = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
constexpr int kSenders = 4;
constexpr int kWithdrawalsEach = 25;

// Waits for the condition, at most for the bound.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct Sender {
    std::set<std::string> acknowledgedIds;  // withdrawId of every acknowledged request
    int errorAnswers = 0;
    std::vector<std::string> unclearAnswers;  // neither success nor the server's error answer
};

// Sends withdrawals of 50, each with a key of its own, again and again with the same key until it is
// acknowledged; stops after kWithdrawalsEach or at the deadline.
void Send(const ApiClient& client, const TestAccount& account, int sender, std::atomic<int>& acknowledged,
          std::atomic<int>& errors, Sender& result) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const nlohmann::json body = {{"userId", account.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}};
    for (int i = 0; i < kWithdrawalsEach && std::chrono::steady_clock::now() < deadline;) {
        const std::string key = "restart-" + std::to_string(sender) + "-" + std::to_string(i);
        const auto answer = client.Post(kWithdraw, body, account.token, key);
        if (answer.httpStatus == 200 && answer.json.value("success", 0) == 1) {
            result.acknowledgedIds.insert(answer.json["result"].value("withdrawId", ""));
            ++acknowledged;
            ++i;
        } else if (answer.httpStatus == 500 && answer.json.value("message", "") == "Internal server error") {
            ++result.errorAnswers;
            ++errors;
        } else {
            result.unclearAnswers.push_back(std::to_string(answer.httpStatus) + " " + answer.body);
            return;
        }
    }
}

std::int64_t Count(const std::string& db, const std::string& sql) {
    std::string error;
    auto connection = store::Connection::Open(db, store::Durability::Full, error);
    if (!connection) return -1;
    auto query = connection->Prepare(sql);
    return query.Step() ? query.Int(0) : -1;
}

TEST(PostgresRestartTest, RequestsInFlightFailCleanlyAndTheServerRecoversWithoutARestart) {
    if (!testsupport::TestStore::IsPostgres()) GTEST_SKIP() << "a test of the PostgreSQL store";
    std::string error;
    auto cluster = testsupport::PostgresCluster::Start({}, error);
    ASSERT_TRUE(cluster) << error;
    ASSERT_TRUE(cluster->CreateDatabase("restart", error)) << error;
    const std::string db = cluster->Address("restart");
    TestServer server([&db](ServerConfig& config) { config.dbPath = db; });
    const auto account = server.CreateAccount("9000000701");
    ASSERT_EQ(server.Admin({"credit", account.userId, "win", "100000"}), 0);

    std::atomic<int> acknowledged{0};
    std::atomic<int> errors{0};
    std::vector<Sender> senders(kSenders);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSenders; ++i) {
        threads.emplace_back(
            [&, i] { Send(server.Client(), account, i, acknowledged, errors, senders[static_cast<std::size_t>(i)]); });
    }
    const bool isUnderLoad = WaitFor([&] { return acknowledged >= 20; }, std::chrono::seconds(60));
    const bool stopped = cluster->StopServer(error);
    const bool sawErrors = WaitFor([&] { return errors > 0; }, std::chrono::seconds(30));
    const bool restarted = cluster->StartServer(error);
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(isUnderLoad && stopped && restarted) << error;
    EXPECT_TRUE(sawErrors);

    std::set<std::string> ids;
    for (const auto& sender : senders) {
        EXPECT_EQ(sender.unclearAnswers, std::vector<std::string>());
        EXPECT_EQ(static_cast<int>(sender.acknowledgedIds.size()), kWithdrawalsEach);
        ids.insert(sender.acknowledgedIds.begin(), sender.acknowledgedIds.end());
    }
    // Every key applied once: as many requests and debits as keys acknowledged, none from an error answer.
    const std::int64_t keys = kSenders * kWithdrawalsEach;
    EXPECT_EQ(static_cast<std::int64_t>(ids.size()), keys);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM withdrawals"), keys);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM ledger WHERE kind = 'withdrawal'"), keys);
    EXPECT_EQ(Count(db, "SELECT win_paise FROM accounts WHERE id = " + account.userId), 10000000 - keys * 5000);
    EXPECT_TRUE(BooksHold(db));
}

}  // namespace
}  // namespace server::testing
