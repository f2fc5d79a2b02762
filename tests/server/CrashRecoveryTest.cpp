// A server killed with SIGKILL in the middle of money requests loses nothing it acknowledged and leaves
// books that balance; the program also reports bad flags and busy ports and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "server/store/Connection.h"
#include "tests/server/MoneyAuditRun.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// The money loop and the replay after the restart both post to this path, since a replay has to
// repeat the original request.
constexpr const char* kWithdraw = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
constexpr const char* kPayBase = "/quilla/PhpApi/index.php/Paytm";

// What the client saw confirmed before the kill, and so what the database must still hold. The
// full answer text of each withdrawal is kept to compare it with the replayed one.
struct Acknowledged {
    std::vector<std::pair<std::string, std::string>> withdrawals;  // idempotency key, first answer
    std::vector<std::string> deposits;                             // order ids
};

// Sends up to 300 money requests, alternating withdrawals and deposits, until one goes unanswered.
Acknowledged RunMoneyLoop(const ApiClient& client, const TestAccount& account, std::atomic<int>& answered) {
    Acknowledged acknowledged;
    for (int i = 0; i < 300; ++i) {
        // Even turns withdraw and odd turns deposit: crash-0, A1crash1, crash-2 and so on.
        // Building the key and the order id from i keeps them unique within the run.
        if (i % 2 == 0) {
            const std::string key = "crash-" + std::to_string(i);
            const nlohmann::json body = {
                {"userId", account.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}};
            const auto answer = client.Post(kWithdraw, body, account.token, key);
            // A request cut off by the kill has status 0 and ends the loop unrecorded. The server
            // may or may not have booked it, and the later checks accept both.
            if (answer.httpStatus != 200) break;
            if (answer.json.value("success", 0) == 1) acknowledged.withdrawals.emplace_back(key, answer.body);
        } else {
            const std::string orderId = "A1crash" + std::to_string(i);
            // A deposit takes two requests: the page carries a signature for the order, and the
            // confirmation has to send it back as a form. The order counts as acknowledged once
            // the second answer reports success.
            const auto page =
                client.Get(std::string(kPayBase) + "/pay_by_paytm/" + orderId + "/" + account.userId + "/75/false");
            if (page.httpStatus != 200) break;
            const auto paid = client.PostText(
                std::string(kPayBase) + "/confirm",
                "orderId=" + orderId + "&signature=" + HiddenInput(page.body, "signature") + "&action=pay", "",
                "application/x-www-form-urlencoded");
            if (paid.httpStatus != 200) break;
            if (paid.body.find("Payment successful") != std::string::npos) acknowledged.deposits.push_back(orderId);
        }
        // Counts completed turns for the killer thread, which reads the number while this loop
        // runs; that is why it is atomic.
        ++answered;
    }
    return acknowledged;
}

// Straight from the database file: the money audit holds, every acknowledged deposit has exactly one
// ledger row and every acknowledged withdrawal its row.
void ExpectBooksHoldEveryAcknowledgedRequest(const std::string& db, const Acknowledged& acknowledged) {
    EXPECT_TRUE(BooksHold(db));
    std::string error;
    auto connection = store::Connection::Open(db, store::Durability::Full, error);
    ASSERT_TRUE(connection) << error;
    for (const auto& orderId : acknowledged.deposits) {
        auto query = connection->Prepare("SELECT COUNT(*) FROM ledger WHERE kind = 'deposit' AND reference = ?");
        query.Bind(1, std::string_view(orderId));
        ASSERT_TRUE(query.Step());
        // Exactly one row is required, so a lost deposit (0) and one booked twice (2) both fail.
        EXPECT_EQ(query.Int(0), 1) << orderId;
    }
    for (const auto& [key, answer] : acknowledged.withdrawals) {
        // The id comes from the answer the client received, and the query asks for the idempotency
        // key in the same row. This ties the acknowledgement, the key and the booking together.
        const std::string withdrawId = nlohmann::json::parse(answer)["result"]["withdrawId"];
        auto query = connection->Prepare(
            "SELECT COUNT(*) FROM ledger WHERE kind = 'withdrawal' AND reference = ? AND idempotency_key = ?");
        query.Bind(1, std::string_view(withdrawId)).Bind(2, std::string_view(key));
        ASSERT_TRUE(query.Step());
        EXPECT_EQ(query.Int(0), 1) << key;
    }
}

// Kills the server while requests are running, checks the database file, restarts on the same
// file, repeats the withdrawals and checks again.
TEST(CrashRecoveryTest, KillDuringMoneyRequestsLosesNothingAcknowledged) {
    TemporaryFolder folder;
    const std::string db = folder.Path() + "/quilla.db";
    ServerProcess first(folder.Path() + "/first.log");
    // Port 0 lets the system pick a free port, which Port() then reports, so tests running side by
    // side do not collide.
    ASSERT_TRUE(first.Start({"--db", db, "--http-port", "0", "--dev-pages"})) << first.Log();
    const ApiClient client(first.Port());
    const auto account = client.CreateAccount("9000000401");
    // Enough for the whole loop: at most 150 withdrawals of 50 take 7,500 of the 100,000, so none
    // should fail for lack of money.
    ASSERT_EQ(RunAdmin(db, {"credit", account.userId, "win", "100000"}), 0);

    std::atomic<int> answered{0};
    // Waits for 60 answered requests, leaving up to 240 still to send when the kill comes. It
    // needs its own thread because the main one is busy sending. The deadline of 20 seconds ends
    // the wait if the loop stops early.
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answered < 60 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        first.Signal(SIGKILL);
    });
    const Acknowledged acknowledged = RunMoneyLoop(client, account, answered);
    killer.join();
    // Wait reports death by a signal as 128 plus its number, here 128 + 9 = 137. This proves that
    // the server was killed and did not exit by itself.
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);
    // Guards against an empty result: with few acknowledged requests the checks below would pass
    // without proving much.
    ASSERT_GE(acknowledged.withdrawals.size() + acknowledged.deposits.size(), 30u);
    RecordProperty("acknowledgedWithdrawals", static_cast<int>(acknowledged.withdrawals.size()));
    RecordProperty("acknowledgedDeposits", static_cast<int>(acknowledged.deposits.size()));

    // Runs before the restart, so it judges the file as the kill left it.
    ExpectBooksHoldEveryAcknowledgedRequest(db, acknowledged);

    ServerProcess second(folder.Path() + "/second.log");
    ASSERT_TRUE(second.Start({"--db", db, "--http-port", "0"})) << second.Log();
    const ApiClient again(second.Port());
    const nlohmann::json body = {{"userId", account.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}};
    for (const auto& [key, firstAnswer] : acknowledged.withdrawals) {
        // The same key and body must bring back the first answer byte for byte instead of a new
        // withdrawal. The session token from before the kill has to work after the restart too.
        EXPECT_EQ(again.Post(kWithdraw, body, account.token, key).body, firstAnswer);
    }
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), 0);
    // Repeated after the replays to show that they added no second ledger row for any key.
    ExpectBooksHoldEveryAcknowledgedRequest(db, acknowledged);
}

// Extra command-line arguments and a piece of the message that the program must write to its log
// before it exits.
struct ProgramCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const ProgramCase& program, std::ostream* out) { *out << program.name; }

class ProgramFlagsTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramFlagsTest, ExitsWithTwoAndSaysWhy) {
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/log");
    // A valid --db comes first and the arguments of the case follow, so the fault under test is
    // the one in the case. The PostgreSQL case adds a second --db, and the expected message is
    // about that later value.
    std::vector<std::string> arguments = {"--db", folder.Path() + "/quilla.db"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    ASSERT_TRUE(process.Start(arguments, false));
    EXPECT_EQ(process.Wait(), 2);
    EXPECT_NE(process.Log().find(GetParam().message), std::string::npos) << process.Log();
}

// 70000 is above 65535, the highest port number. In MissingValue the flag stands last on the
// command line, so nothing follows that could serve as its value.
INSTANTIATE_TEST_SUITE_P(
    BadFlags, ProgramFlagsTest,
    ::testing::Values(
        ProgramCase{"UnknownFlag", {"--colour", "red"}, "unknown flag --colour"},
        ProgramCase{"PortNotANumber", {"--http-port", "http"}, "--http-port needs a port number"},
        ProgramCase{"PortTooLarge", {"--http-port", "70000"}, "--http-port needs a port number"},
        ProgramCase{"MissingValue", {"--listen"}, "--listen needs a value"},
        ProgramCase{"StrayArgument", {"serve"}, "unexpected argument"},
        ProgramCase{"PublicUrlWithoutScheme", {"--public-url", "ludo.example.in"}, "--public-url needs"},
        ProgramCase{"PublicUrlWithoutHost", {"--public-url", "https://"}, "--public-url needs"},
        ProgramCase{"PublicUrlWithAQuery", {"--public-url", "https://ludo.example.in/?a=b"}, "--public-url needs"},
        ProgramCase{"PublicUrlWithAQuote", {"--public-url", "https://ludo.example.in/\"x"}, "--public-url needs"},
        ProgramCase{"DevPagesWithAnotherValue", {"--dev-pages=yes"}, "--dev-pages is true or false"},
        ProgramCase{"PostgresAddressLibpqCannotRead",
                    {"--db", "postgresql:///quilla?colour=red"},
                    "--db cannot read the PostgreSQL address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTest, PortInUseExitsWithTwo) {
    // Declared first, so it holds its port until the process under test has ended. The process
    // gets a database in its own folder, which leaves the port as the one thing they share.
    TestServer occupant;
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/log");
    ASSERT_TRUE(
        process.Start({"--db", folder.Path() + "/quilla.db", "--http-port", std::to_string(occupant.Port())}, false));
    EXPECT_EQ(process.Wait(), 2);
    EXPECT_NE(process.Log().find("already in use"), std::string::npos) << process.Log();
}

}  // namespace
}  // namespace server::testing
