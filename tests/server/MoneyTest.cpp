// Money moves once: repeated and concurrent requests, the payment page, and balances that never go
// below zero; every test ends with the money audit on its database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "tests/server/MoneyAuditRun.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

constexpr const char* kWithdraw = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
constexpr const char* kPayBase = "/quilla/PhpApi/index.php/Paytm";

// gtest builds a new fixture object for every test, so server_ and account_ are not shared and the
// fixed order ids and idempotency keys of one test need not differ from those of another.
class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override { account_ = server_.CreateAccount("9000000301"); }
    // Runs after the test body, even when an ASSERT ended it early, and before the members are
    // destroyed, so server_ still exists while its database is audited.
    void TearDown() override { EXPECT_TRUE(BooksHold(server_.DbPath())); }

    // Reads the wallets the way a client does, by logging in again with the account's own mobile,
    // device and token. The amounts come back as JSON strings, so tests compare with "150" and not
    // 150. It needs the login to succeed, since both wallets are read from its result.
    nlohmann::json Balances() {
        const auto login = server_.Post("/api/login",
                                        {{"email", account_.mobile},
                                         {"password", "secret12"},
                                         {"LoginType", "custom"},
                                         {"deviceId", "device-" + account_.mobile}},
                                        account_.token);
        return {{"main", login.json["result"]["mainWallet"]}, {"win", login.json["result"]["winWallet"]}};
    }

    // orderId is a JSON value and not a string so that a test can pass nullptr. The request then
    // carries a null order id, and the idempotency key is all that ties it to an earlier one.
    nlohmann::json PaytmWithdrawal(const std::string& amount, const nlohmann::json& orderId) {
        return {{"userId", account_.userId},
                {"withdrawAmount", amount},
                {"paymentType", "paytm"},
                {"userMobileNo", "9123456789"},
                {"orderId", orderId}};
    }

    // The order id, user id and amount travel as path segments, so the arguments must not contain
    // a slash.
    ApiAnswer OpenPaymentPage(const std::string& orderId, const std::string& amount) {
        return server_.Get(std::string(kPayBase) + "/pay_by_paytm/" + orderId + "/" + account_.userId + "/" + amount +
                           "/false");
    }

    // The form body is joined without URL encoding, so arguments must be free of characters such
    // as & and +.
    ApiAnswer Submit(const std::string& orderId, const std::string& signature, const std::string& action) {
        return server_.PostText(std::string(kPayBase) + "/confirm",
                                "orderId=" + orderId + "&signature=" + signature + "&action=" + action, "",
                                "application/x-www-form-urlencoded");
    }

    TestServer server_;
    TestAccount account_;
};

TEST_F(MoneyTest, PayCreditsTheMainWalletOncePerOrder) {
    const auto page = OpenPaymentPage("A1abcdefghijkl", "150");
    ASSERT_EQ(page.httpStatus, 200) << page.body;
    EXPECT_NE(page.body.find("Pay"), std::string::npos);
    EXPECT_NE(page.body.find("Cancel"), std::string::npos);
    // The signature exists only in the page's HTML. The same value is sent in all three
    // submissions below, so a repeat differs from the first payment in nothing but its time or its
    // action.
    const std::string signature = HiddenInput(page.body, "signature");
    EXPECT_NE(Submit("A1abcdefghijkl", signature, "pay").body.find("Payment successful"), std::string::npos);
    EXPECT_EQ(Balances()["main"], "150");

    // Repeats are answered with 200 and not an error, so the balance check at the end is what
    // proves that nothing moved: a second credit would show 300, and a cancel that took the
    // payment back would show 0.
    EXPECT_EQ(Submit("A1abcdefghijkl", signature, "pay").httpStatus, 200);
    EXPECT_EQ(OpenPaymentPage("A1abcdefghijkl", "150").body.find("<form"), std::string::npos);
    EXPECT_EQ(Submit("A1abcdefghijkl", signature, "cancel").httpStatus, 200);
    EXPECT_EQ(Balances()["main"], "150");
}

struct ForgedPayment {
    const char* name;
    const char* pageAmount;  // the amount of the page the player opened
    const char* submission;  // the form sent back, with $signature from that page
    int expectedStatus;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForgedPayment. Failures then show the case name instead of the struct's raw bytes.
void PrintTo(const ForgedPayment& payment, std::ostream* out) { *out << payment.name; }

class ForgedPaymentTest : public MoneyTest, public ::testing::WithParamInterface<ForgedPayment> {};

TEST_P(ForgedPaymentTest, ChangesNothing) {
    // The page's status is not asserted, because a case may open it with an amount that cannot be
    // paid, such as 49.
    const auto page = OpenPaymentPage("A1forgedorder1", GetParam().pageAmount);
    std::string form = GetParam().submission;
    const auto at = form.find("$signature");
    // 10 is the length of "$signature" and must change with the placeholder. Cases without the
    // placeholder are sent exactly as written.
    if (at != std::string::npos) form.replace(at, 10, HiddenInput(page.body, "signature"));
    const auto answer =
        server_.PostText(std::string(kPayBase) + "/confirm", form, "", "application/x-www-form-urlencoded");
    EXPECT_EQ(answer.httpStatus, GetParam().expectedStatus) << answer.body;
    EXPECT_EQ(answer.body.find("Payment successful"), std::string::npos);
    EXPECT_EQ(Balances()["main"], "0");
}

// A missing signature or an unknown action expects 400, while a signature that does not fit the
// order expects 403. UnknownOrder sends the signature of A1forgedorder1's page under another order
// id. CancelThenNothing is accepted with 200 yet must still leave the balance at 0. The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Submissions, ForgedPaymentTest,
    ::testing::Values(
        ForgedPayment{"WrongSignature", "100", "orderId=A1forgedorder1&signature=00ff&action=pay", 403},
        ForgedPayment{"NoSignature", "100", "orderId=A1forgedorder1&action=pay", 400},
        ForgedPayment{"UnknownOrder", "100", "orderId=A1neverOpened&signature=$signature&action=pay", 403},
        ForgedPayment{"BelowMinimum", "49", "orderId=A1forgedorder1&signature=$signature&action=pay", 403},
        ForgedPayment{"UnknownAction", "100", "orderId=A1forgedorder1&signature=$signature&action=refund", 400},
        ForgedPayment{"CancelThenNothing", "100", "orderId=A1forgedorder1&signature=$signature&action=cancel", 200}),
    [](const auto& info) { return std::string(info.param.name); });

// An order id stays bound to the amount it was first opened with; reopening it for 5000 is a
// conflict.
TEST_F(MoneyTest, SameOrderIdWithAnotherAmountIsRefused) {
    OpenPaymentPage("A1reusedorder1", "100");
    EXPECT_EQ(OpenPaymentPage("A1reusedorder1", "5000").httpStatus, 409);
}

TEST_F(MoneyTest, RepeatedWithdrawalAppliesOnceAndGetsTheFirstAnswer) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "400"}), 0);
    const auto first = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1order000001"), account_.token, "key-1");
    ASSERT_EQ(first.json.value("success", 0), 1) << first.body;
    // Repeats the key without an order id, while the next request repeats the order id under a new
    // key. Either match alone must return the first answer, byte for byte.
    const auto sameKey = server_.Post(kWithdraw, PaytmWithdrawal("100", nullptr), account_.token, "key-1");
    const auto sameOrder = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1order000001"), account_.token, "key-2");
    EXPECT_EQ(sameKey.body, first.body);
    EXPECT_EQ(sameOrder.body, first.body);
    EXPECT_EQ(Balances()["win"], "300");
    // With both key and order id new, an equal amount counts as a separate withdrawal: 400 - 100 -
    // 100 = 200. Matching on user and amount alone would fail here.
    const auto another = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1order000002"), account_.token, "key-3");
    EXPECT_EQ(another.json.value("success", 0), 1);
    EXPECT_EQ(Balances()["win"], "200");
}

TEST_F(MoneyTest, WithdrawalTheWinningsCannotCoverLeavesNoRequestBehind) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "100"}), 0);
    const auto refused = server_.Post(kWithdraw, PaytmWithdrawal("150", "B1short000001"), account_.token, "short-1");
    // The default is 1, so an answer without a success field fails the check too.
    EXPECT_EQ(refused.json.value("success", 1), 0) << refused.body;
    EXPECT_EQ(refused.json.value("message", ""), "You dont have sufficient balance in your win wallet");
    // A refusal is remembered under its key just like a success.
    EXPECT_EQ(server_.Post(kWithdraw, PaytmWithdrawal("150", nullptr), account_.token, "short-1").body, refused.body);
    {
        // The block ends the life of the connection and its statement before the next request goes
        // to the server.
        auto connection = server_.Pool().Acquire();
        auto requests = connection->Prepare("SELECT COUNT(*) FROM withdrawals");
        ASSERT_TRUE(requests.Step());
        EXPECT_EQ(requests.Int(0), 0) << "a refused withdrawal left its request for the operator";
    }
    EXPECT_EQ(Balances()["win"], "100");
    // Withdraws exactly the whole balance, the edge where the cover check must still say yes.
    const auto accepted = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1short000002"), account_.token, "short-2");
    EXPECT_EQ(accepted.json.value("success", 0), 1) << accepted.body;
    EXPECT_EQ(accepted.json["result"].value("winWallet", ""), "0");
    EXPECT_EQ(Balances()["win"], "0");
}

TEST_F(MoneyTest, WithdrawalWhoseLedgerRowCannotBeWrittenIsAnErrorAndMovesNoMoney) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "300"}), 0);
    // The connection is local to the lambda, so the test does not hold it while the withdrawal
    // runs.
    const auto rename = [&](const std::string& from, const std::string& to) {
        auto connection = server_.Pool().Acquire();
        connection->Execute("ALTER TABLE " + from + " RENAME TO " + to);
    };
    // Without a table of that name the ledger write fails in the middle of a withdrawal. The name
    // is restored before any check, because the retry needs the table.
    rename("ledger", "ledger_gone");
    const auto failed = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1noledger001"), account_.token, "no-ledger");
    rename("ledger_gone", "ledger");
    EXPECT_EQ(failed.httpStatus, 500) << failed.body;
    EXPECT_EQ(Balances()["win"], "300");
    {
        auto connection = server_.Pool().Acquire();
        auto requests = connection->Prepare("SELECT COUNT(*) FROM withdrawals");
        ASSERT_TRUE(requests.Step());
        // The request row must vanish together with the failed ledger write.
        EXPECT_EQ(requests.Int(0), 0);
    }
    // Reuses the key and order id of the failed attempt. Unlike a refusal, a 500 must not be
    // remembered as the answer, so this one is applied: 300 - 100 = 200.
    const auto again = server_.Post(kWithdraw, PaytmWithdrawal("100", "B1noledger001"), account_.token, "no-ledger");
    EXPECT_EQ(again.json.value("success", 0), 1) << again.body;
    EXPECT_EQ(Balances()["win"], "200");
}

// Fifty requests for 100 ask for 5000 from a balance of 1000, so exactly ten may succeed. Each has
// its own key and order id, which keeps duplicate detection out of the result.
TEST_F(MoneyTest, FiftyConcurrentWithdrawalsNeverOverdraw) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "1000"}), 0);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 50; ++i) {
        // i is captured by value because the loop goes on changing it; the other captures are
        // references and stay valid because the threads are joined before the test ends.
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server_.Port());
            client.set_read_timeout(60, 0);
            const httplib::Headers headers = {{"Authorization", "Bearer " + account_.token},
                                              {"Idempotency-Key", "parallel-" + std::to_string(i)}};
            const auto body = PaytmWithdrawal("100", "B1parallel" + std::to_string(i)).dump();
            const auto result = client.Post(kWithdraw, headers, body, "application/json");
            // The order matters: result is empty when the connection failed, and only a 200 body
            // is parsed, since a parse error thrown inside a thread would end the whole program.
            if (result && result->status == 200 && nlohmann::json::parse(result->body).value("success", 0) == 1)
                ++accepted;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(accepted.load(), 10);
    EXPECT_EQ(Balances()["win"], "0");
}

TEST_F(MoneyTest, ConcurrentDuplicatesOfOneWithdrawalApplyOnce) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "1000"}), 0);
    // Sized up front so that each thread writes only its own element and no lock is needed; the
    // vector must not grow while they run.
    std::vector<std::string> answers(20);
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server_.Port());
            client.set_read_timeout(60, 0);
            const httplib::Headers headers = {{"Authorization", "Bearer " + account_.token},
                                              {"Idempotency-Key", "retry-me"}};
            const auto result =
                client.Post(kWithdraw, headers, PaytmWithdrawal("100", nullptr).dump(), "application/json");
            if (result) answers[static_cast<std::size_t>(i)] = result->body;
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& answer : answers) EXPECT_EQ(answer, answers[0]);
    // 1000 - 100, one withdrawal for twenty requests. This also rules out the case where all
    // answers are equal only because every request failed and left its slot empty.
    EXPECT_EQ(Balances()["win"], "900");
}

// The balances left fit a price of 50: 20 from main, 10 from bonus and 20 from winnings, which
// leaves 80. Skipping the bonus would leave 70.
TEST_F(MoneyTest, PurchaseSpendsMainThenBonusThenWinnings) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "main", "20"}), 0);
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "bonus", "10"}), 0);
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "100"}), 0);
    const auto bought = server_.Post("/api/purchaseDice", {{"userId", account_.userId}, {"itemId", "dice-gold"}},
                                     account_.token, "buy-1");
    ASSERT_EQ(bought.json.value("success", 0), 1) << bought.body;
    EXPECT_EQ(bought.json["result"]["mainWallet"], "0");
    EXPECT_EQ(bought.json["result"]["winWallet"], "80");
    EXPECT_EQ(
        server_
            .Post("/api/purchaseDice", {{"userId", account_.userId}, {"itemId", "dice-gold"}}, account_.token, "buy-1")
            .body,
        bought.body);
    // A new key gets past the remembered answer and reaches the rule that an item is bought once.
    EXPECT_EQ(
        server_
            .Post("/api/purchaseDice", {{"userId", account_.userId}, {"itemId", "dice-gold"}}, account_.token, "buy-2")
            .json.value("message", ""),
        "Item already purchased");
}

// No idempotency key is sent, so the repeat has to be recognised by account and platform.
TEST_F(MoneyTest, SocialRewardIsCreditedOncePerPlatform) {
    const nlohmann::json body = {{"userId", account_.userId}, {"userMobileNo", account_.mobile}};
    EXPECT_EQ(server_.Post("/api/updatefacebooklikes", body, account_.token).json["result"][0], "done");
    EXPECT_NE(server_.Post("/api/updatefacebooklikes", body, account_.token).json["result"][0], "done");
    EXPECT_EQ(server_.Post("/api/updateyoutubeview", body, account_.token).json["result"][0], "done");
    const auto login = server_.Post("/api/login",
                                    {{"email", account_.mobile},
                                     {"password", "secret12"},
                                     {"LoginType", "custom"},
                                     {"deviceId", "device-" + account_.mobile}},
                                    account_.token);
    // Two accepted rewards add up to 2; the repeated facebook call adds nothing.
    EXPECT_EQ(login.json["result"]["availableBalance"], "2");
}

}  // namespace
}  // namespace server::testing
