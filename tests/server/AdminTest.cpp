// The operator's commands on the live database, each with its audit or ledger row; the money audit holds
// after every one of them.
#include <gtest/gtest.h>

#include <sstream>

#include "server/admin/AdminCommand.h"
#include "tests/server/MoneyAuditRun.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// Each test gets its own fixture object, and so its own server member and an account that SetUp
// has already signed up, verified and logged in. The exact row counts in the tests rely on that
// setup leaving audit_log and ledger empty.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override { account_ = server_.CreateAccount("9000000701"); }
    // Runs while server_ still exists, since members are destroyed after TearDown. A test whose
    // own expectations pass still fails here if its commands left the books out of balance.
    void TearDown() override { EXPECT_TRUE(BooksHold(server_.DbPath())); }

    // Gives the first column of the first row. A query without a row gives -1, which cannot be
    // mistaken for the 0 that several tests expect.
    std::int64_t Count(const std::string& sql) {
        auto connection = server_.Pool().Acquire();
        auto query = connection->Prepare(sql);
        return query.Step() ? query.Int(0) : -1;
    }

    // Sends the mobile number in the email member and the same device id that CreateAccount used.
    // The whole answer comes back, because callers read either the refusal message or the wallet
    // balances in the result.
    nlohmann::json Login() {
        return server_
            .Post("/api/login", {{"email", account_.mobile},
                                 {"password", "secret12"},
                                 {"LoginType", "custom"},
                                 {"deviceId", "device-" + account_.mobile}})
            .json;
    }

    // Uses the session token from SetUp. The returned id is what the withdrawal-approve and
    // withdrawal-reject commands take as their argument; a result without one gives an empty
    // string.
    std::string WithdrawFifty() {
        const auto answer = server_.Post(
            "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
            {{"userId", account_.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}}, account_.token);
        return answer.json["result"].value("withdrawId", "");
    }

    TestServer server_;
    TestAccount account_;
};

TEST_F(AdminTest, BlockingShutsTheAccountOutUntilUnblocked) {
    ASSERT_EQ(server_.Admin({"block", account_.userId, "fraud"}), 0);
    EXPECT_EQ(Login().value("message", ""), "User is blocked by admin");
    // This token was issued in SetUp, before the block, so the request shows that blocking also
    // stops a session that is already open and not just new logins.
    const auto kyc = server_.Post("/quilla/PhpApi/index.php/Kyc/getKyc", {{"userId", account_.userId}}, account_.token);
    EXPECT_EQ(kyc.httpStatus, 403);
    EXPECT_EQ(kyc.json.value("message", ""), "User is blocked by admin");
    ASSERT_EQ(server_.Admin({"unblock", account_.userId}), 0);
    EXPECT_EQ(Login().value("status", false), true);
    // One row for the block and one for the unblock; the refused login and KYC request in between
    // add none under these two actions.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log WHERE action IN ('block', 'unblock')"), 2);
}

// Follows 200 in the win wallet through two withdrawals of 50, where one is rejected and one
// approved, and checks the balance after each stage.
TEST_F(AdminTest, RejectedWithdrawalReturnsTheMoneyApprovedOneKeepsIt) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "200"}), 0);
    const std::string rejected = WithdrawFifty();
    const std::string approved = WithdrawFifty();
    // The money leaves the wallet when the withdrawal is requested, not when it is approved: 200 -
    // 50 - 50 = 100.
    EXPECT_EQ(Login()["result"]["winWallet"], "100");
    ASSERT_EQ(server_.Admin({"withdrawal-reject", rejected, "Paytm", "account", "closed"}), 0);
    ASSERT_EQ(server_.Admin({"withdrawal-approve", approved}), 0);
    // The rejection gives its 50 back, 100 + 50 = 150, while the approval moves nothing because
    // that 50 was already taken.
    EXPECT_EQ(Login()["result"]["winWallet"], "150");
    // A withdrawal that has been decided cannot be decided again in the other direction. A second
    // refund here would raise the wallet from 150 to 200.
    EXPECT_EQ(server_.Admin({"withdrawal-approve", rejected}), 1);
    EXPECT_EQ(server_.Admin({"withdrawal-reject", approved, "late"}), 1);
    EXPECT_EQ(Login()["result"]["winWallet"], "150");
    EXPECT_TRUE(BooksHold(server_.DbPath()));
    const auto history =
        server_.Post("/api/getTransactionList",
                     {{"customerId", account_.userId}, {"transactionId", ""}, {"pageNo", "0"}}, account_.token);
    // One credit, two withdrawals and one refund, newest first. Index 1 is therefore the later,
    // approved withdrawal and index 2 the earlier, rejected one, which keeps its own row beside
    // the refund.
    ASSERT_EQ(history.json["result"].size(), 4u);
    EXPECT_EQ(history.json["result"][0]["transactionType"], "withdrawal_refund");
    EXPECT_EQ(history.json["result"][1]["transactionStatus"], "Yes");
    EXPECT_EQ(history.json["result"][2]["transactionStatus"], "No");
}

TEST_F(AdminTest, MaintenanceAndVersionReachTheGame) {
    // The message arrives as separate arguments, as a shell would split it, and the command joins
    // them with single spaces into the text expected below.
    ASSERT_EQ(server_.Admin({"maintenance", "on", "Back", "at", "six"}), 0);
    ASSERT_EQ(server_.Admin({"version", "1.2.0"}), 0);
    // The same running server answers, so both settings take effect without a restart.
    const auto maintenance = server_.Post("/api/getMaintainance", nlohmann::json::object());
    EXPECT_EQ(maintenance.json["result"][0]["maintainance"], "Yes");
    EXPECT_EQ(maintenance.json["result"][0]["maintainanceMsg"], "Back at six");
    EXPECT_EQ(server_.Post("/api/getGameVersion", nlohmann::json::object()).json["result"][0]["version"], "1.2.0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log WHERE action IN ('maintenance', 'version')"), 2);
}

TEST_F(AdminTest, CreditWritesALedgerRowAndAnAuditRow) {
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "bonus", "12.5", "welcome"}), 0);
    // The ledger counts in whole paise, so 12.5 becomes 1250. Summing also catches a credit that
    // was written twice, which would give 2500.
    EXPECT_EQ(Count("SELECT SUM(amount_paise) FROM ledger WHERE kind = 'admin_credit' AND wallet = 'bonus'"), 1250);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log WHERE action = 'credit'"), 1);
    EXPECT_EQ(Login()["result"]["availableBalance"], "12.5");
}

// The operator's view of an account's money: every ledger row, oldest first, with its kind and wallet.
TEST_F(AdminTest, LedgerListsEveryRowOfTheAccountAndNoOtherAccountsRows) {
    // The second account gets a credit between the two credits of the first. If the listing
    // ignored the account, it would have five lines instead of the four expected below.
    const TestAccount other = server_.CreateAccount("9000000702");
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "200"}), 0);
    ASSERT_EQ(server_.Admin({"credit", other.userId, "main", "75"}), 0);
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "bonus", "12.5", "welcome"}), 0);
    const std::string withdrawal = WithdrawFifty();
    ASSERT_FALSE(withdrawal.empty());

    // Calls the command directly, because this test is about the printed text and needs the output
    // streams as well as the exit code.
    std::ostringstream out, err;
    ASSERT_EQ(admin::AdminCommand::Run({"--db", server_.DbPath(), "ledger", account_.userId}, out, err), 0)
        << err.str();
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        // Reading up to a tab yields no cell after a final tab, so a row with an empty reference
        // would come out with five cells. The added empty cell brings it back to six.
        if (line.back() == '\t') cells.push_back("");
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 4u) << out.str();
    EXPECT_EQ(rows[0], (std::vector<std::string>{"id", "time", "kind", "wallet", "amount", "reference"}));
    // Kind, wallet and amount of the three rows in the order they were made. Amounts are printed
    // in rupees, and money leaving a wallet is negative.
    const std::vector<std::vector<std::string>> expected = {
        {"admin_credit", "win", "200"}, {"admin_credit", "bonus", "12.5"}, {"withdrawal", "win", "-50"}};
    // Row 0 is the header, so expected row i is compared with printed row i + 1.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 6u) << out.str();
        EXPECT_EQ((std::vector<std::string>{rows[i + 1][2], rows[i + 1][3], rows[i + 1][4]}), expected[i]);
        // The bound falls in the year 2020. It rejects a zero, and also a date written as text,
        // since "2024-01-01" would be read as the number 2024.
        EXPECT_GT(std::stoll(rows[i + 1][1]), 1'600'000'000) << "seconds since 1970";
    }
    // The ledger row refers to its withdrawal by the same id that the game received in the answer.
    EXPECT_EQ(rows[3][5], withdrawal);
    // Checks that ids grow, not that they are consecutive, because the other account's credit was
    // made between these two.
    EXPECT_LT(std::stoll(rows[1][0]), std::stoll(rows[2][0]));

    std::ostringstream none, unknown;
    EXPECT_EQ(admin::AdminCommand::Run({"--db", server_.DbPath(), "ledger", "999999"}, none, unknown), 1);
    EXPECT_EQ(unknown.str(), "no user 999999\n");
}

// The account from SetUp is already confirmed, so this test signs up a second number and stops
// before its OTP step.
TEST_F(AdminTest, ARegistrationIsCreditedNothingUntilItsNumberIsConfirmed) {
    constexpr const char* kMobile = "9000000702";
    const auto registration = server_.Post("/api/signUp", TestServer::RegistrationBody(kMobile, "secret12"));
    const std::string userId = registration.json["result"].value("userId", "");
    // Signing up already returns a user id, so the credit below names an existing registration and
    // its refusal is about the missing confirmation.
    ASSERT_FALSE(userId.empty()) << registration.body;
    EXPECT_EQ(server_.Admin({"credit", userId, "main", "100"}), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ledger"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log"), 0);
    ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", kMobile}, {"otp", server_.LatestOtp(kMobile)}})
                  .json.value("success", 0),
              1);
    // The same command with the same arguments now succeeds, which shows that confirming the
    // number was the one thing that made the difference.
    EXPECT_EQ(server_.Admin({"credit", userId, "main", "100"}), 0);
}

// Exit code 2 stands for a command line that is wrong in itself, such as an unknown wallet or a
// negative amount. Exit code 1 stands for a well-formed command that the stored data does not
// allow, such as blocking a user who does not exist.
struct AdminMisuse {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AdminMisuse& misuse, std::ostream* out) { *out << misuse.name; }

// Takes WithParamInterface and not TestWithParam, because AdminTest already derives from Test and
// a second Test base would be ambiguous.
class AdminMisuseTest : public AdminTest, public ::testing::WithParamInterface<AdminMisuse> {};

TEST_P(AdminMisuseTest, IsRefusedAndChangesNothing) {
    EXPECT_EQ(server_.Admin(GetParam().arguments), GetParam().exitCode);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM audit_log"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ledger"), 0);
}

// The lambda turns each case name into part of the test name, so the names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, AdminMisuseTest,
                         ::testing::Values(AdminMisuse{"UnknownCommand", {"explode"}, 2},
                                           AdminMisuse{"MissingArgument", {"credit", "1"}, 2},
                                           AdminMisuse{"UnknownUser", {"block", "999"}, 1},
                                           AdminMisuse{"BadAmount", {"credit", "1", "main", "-5"}, 2},
                                           AdminMisuse{"BadWallet", {"credit", "1", "gold", "5"}, 2},
                                           AdminMisuse{"NothingSubmitted", {"kyc-verify", "1", "pan"}, 1},
                                           AdminMisuse{"UnknownWithdrawal", {"withdrawal-approve", "42"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::testing
