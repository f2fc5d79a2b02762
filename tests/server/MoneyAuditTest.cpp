// The money audit (quilla-server admin audit) on a database made by the real server and the real table
// ledger: it passes as made, and every corruption of one movement, made by hand in a copy, breaks the
// rules it should and names the rows that break them. It reads without writing, also beside a live server.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "server/game/GameSchema.h"
#include "server/game/TableLedger.h"
#include "server/store/Connection.h"
#include "server/store/Schema.h"
#include "server/store/Transaction.h"
#include "tests/server/MoneyAuditRun.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestServer.h"
#include "tests/support/TestStore.h"

namespace server::testing {
namespace {

constexpr const char* kPayBase = "/quilla/PhpApi/index.php/Paytm";
constexpr const char* kWithdraw = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
// The tables open, settle and are refunded at this one fixed time, so their rows do not depend on
// when the test runs.
constexpr std::int64_t kNow = 1'800'000'000;

// Throws the store's message, so callers can use the result without a check. Used as a temporary,
// as in OpenOrFail(db)->Execute(...), the connection closes at the end of that statement, before
// the audit program opens the same database.
std::unique_ptr<store::Connection> OpenOrFail(const std::string& path) {
    std::string error;
    auto connection = store::Connection::Open(path, store::Durability::Normal, error);
    if (!connection) throw std::runtime_error(error);
    return connection;
}

// Reads in binary mode so that no byte is changed on the way. A file that cannot be opened reads
// as empty.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The rules a report marks as broken.
std::set<std::string> BrokenRules(const std::string& report) {
    std::set<std::string> broken;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        // The mark with its two spaces is 8 characters long and the rule's name runs from there to
        // the first colon. In a line that starts with BROKEN, two spaces and wallets: the colon is
        // at 15, so 7 characters are taken. Names may hold spaces, such as operator credits.
        if (line.rfind("BROKEN  ", 0) == 0) broken.insert(line.substr(8, line.find(':') - 8));
    }
    return broken;
}

// Every kind of money movement the system makes, through the API and the table ledger: deposits (one paid,
// one cancelled), a purchase, a reward, operator credits in each wallet, withdrawals approved, rejected and
// waiting, and tables won by a player, by a computer, refunded from several wallets, won against computers
// (a prize above the fees) and still running. Made once; each test works on a copy.
class AuditedBooks {
public:
    // Lets a real server write the books, then saves them as one file under path_. The server
    // lives only as long as this constructor; afterwards the tests need nothing but that file and
    // the names for the placeholders.
    AuditedBooks() : path_(folder_.Path() + "/books.db") {
        // Written to an SQLite file whatever the store of the run: each test changes a copy of the file.
        TestServer server([this](ServerConfig& config) { config.dbPath = folder_.Path() + "/server.db"; });
        const auto asha = server.CreateAccount("9000000801");
        const auto ravi = server.CreateAccount("9000000802");
        const auto mira = server.CreateAccount("9000000803");
        names_ = {{"$asha", asha.userId}, {"$ravi", ravi.userId}, {"$mira", mira.userId}};

        // Only the paid order moves money, 150 rupees into the main wallet. The cancelled one must
        // leave no deposit behind.
        Pay(server, asha, "A1auditdeposit1", "150", "pay");
        Pay(server, asha, "A1auditcancel01", "80", "cancel");
        // The dice cost 2500 paise from the main wallet, and the reward on the next line adds 100
        // paise to the bonus wallet.
        server.Post("/api/purchaseDice", {{"userId", asha.userId}, {"itemId", "dice-neon"}}, asha.token, "buy-neon");
        server.Post("/api/updatefacebooklikes", {{"userId", asha.userId}, {"userMobileNo", asha.mobile}}, asha.token);

        // The win wallet gets 300 and three withdrawals take 50, 50 and 60. The rejection gives
        // one 50 back, so 190 remain before the tables are played.
        server.Admin({"credit", ravi.userId, "win", "300", "welcome"});
        names_["$approved"] = Withdraw(server, ravi, "50", "w-approved");
        names_["$rejected"] = Withdraw(server, ravi, "50", "w-rejected");
        names_["$pending"] = Withdraw(server, ravi, "60", "w-pending");
        server.Admin({"withdrawal-approve", names_["$approved"]});
        server.Admin({"withdrawal-reject", names_["$rejected"], "closed", "account"});

        // No single wallet holds the fee of 50 for the table that is refunded below, so the fee
        // has to come from several. That makes the refund prove that each part returns to the
        // wallet it came from.
        server.Admin({"credit", mira.userId, "main", "20"});
        server.Admin({"credit", mira.userId, "bonus", "20"});
        server.Admin({"credit", mira.userId, "win", "50"});

        const std::int64_t a = std::stoll(asha.userId), r = std::stoll(ravi.userId), m = std::stoll(mira.userId);
        auto connection = server.Pool().Acquire();
        // A prize is all seats' fees less a tenth. Two seats at 1000 paise give 1800 to the winner
        // here; at the third table four seats give 3600, though its one player paid only 1000. The
        // second table is won by a computer and pays nothing.
        PlayTable(*connection, Terms("1000000001", 2, 1000), {a, r}, r);
        PlayTable(*connection, Terms("1000000002", 4, 1000), {a}, 0);
        PlayTable(*connection, Terms("1000000005", 4, 1000), {a}, a);
        OpenTable(*connection, Terms("1000000003", 4, 5000), {a, m});
        {
            store::Transaction transaction(*connection);
            // Refunds the tables that are still running at this moment, which is just the one
            // opened above, as the others are settled.
            game::TableLedger(*connection).RefundInterrupted(kNow);
            transaction.Commit();
        }
        // Must come after the refund, or it would be refunded too and the books would hold no
        // running table. Its two fees are the 20 rupees of fees held in the report.
        OpenTable(*connection, Terms("1000000004", 2, 1000), {a, m});
        // VACUUM INTO writes the whole database as one complete file, so copying that file alone
        // is enough even though the server still has its own database open. SQLite refuses it
        // inside a transaction, so all of them are committed by now.
        connection->Execute("VACUUM INTO '" + path_ + "'");
    }

    // A copy of the books for one test, with the placeholders of the SQL filled in.
    std::string Copy(const std::string& name) const {
        // The name keeps the tests apart in the shared folder. A copy left under the same name is
        // overwritten, so each call starts from unchanged books.
        const std::string copy = folder_.Path() + "/" + name + ".db";
        std::filesystem::copy_file(path_, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    std::string Fill(std::string text) const {
        for (const auto& [placeholder, value] : names_) {
            // Replaces every occurrence, since one script often names the same account twice. The
            // search goes on from the start of the inserted value, so a value must not contain its
            // own placeholder or the loop would never end.
            for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
                text.replace(at, placeholder.size(), value);
            }
        }
        return text;
    }

private:
    // The last value is the commission in basis points: 1000 is a tenth, so two seats at 1000
    // paise pay a prize of 1800.
    static game::TableTerms Terms(const std::string& tableId, int players, std::int64_t feePaise) {
        return game::TableTerms{tableId,
                                "classic-" + std::to_string(players) + "-10",
                                game::TableKind::Public,
                                players,
                                "Classic",
                                feePaise,
                                1000};
    }

    static void OpenTable(store::Connection& connection, const game::TableTerms& terms,
                          const std::vector<std::int64_t>& humans) {
        store::Transaction transaction(connection);
        // A table that does not open throws before the commit. Without this check the books would
        // lack a table and the audit's figures would fail with no hint of the cause.
        if (!game::TableLedger(connection).Open(terms, humans, kNow).isOpened)
            throw std::runtime_error("table " + terms.tableId + " did not open");
        transaction.Commit();
    }

    // Opens the table and ends it with this winner (0: a computer), the prize the table pays.
    static void PlayTable(store::Connection& connection, const game::TableTerms& terms,
                          const std::vector<std::int64_t>& humans, std::int64_t winner) {
        // Opening has its own transaction, which is over before the one for the settlement begins,
        // so the two never nest.
        OpenTable(connection, terms, humans);
        store::Transaction transaction(connection);
        // A computer's win settles with a prize of 0, since there is no account to pay it to.
        ASSERT_TRUE(game::TableLedger(connection).Settle(terms.tableId, winner, winner ? terms.PrizePaise() : 0, kNow));
        transaction.Commit();
    }

    // Pays the way a browser does: the page for this order carries a signature in a hidden input,
    // and the confirmation sends it back with the action. The page must therefore be fetched first
    // and for the same order.
    static void Pay(TestServer& server, const TestAccount& account, const std::string& orderId,
                    const std::string& amount, const std::string& action) {
        const auto page = server.Get(std::string(kPayBase) + "/pay_by_paytm/" + orderId + "/" + account.userId + "/" +
                                     amount + "/false");
        server.PostText(
            std::string(kPayBase) + "/confirm",
            "orderId=" + orderId + "&signature=" + HiddenInput(page.body, "signature") + "&action=" + action, "",
            "application/x-www-form-urlencoded");
    }

    // Returns the id the server gave the withdrawal, which the operator commands and the
    // placeholders need. Two of the callers ask for the same amount, so each passes a key of its
    // own.
    static std::string Withdraw(TestServer& server, const TestAccount& account, const std::string& amount,
                                const std::string& key) {
        const auto answer = server.Post(
            kWithdraw, {{"userId", account.userId}, {"withdrawAmount", amount}, {"userMobileNo", "9123456789"}},
            account.token, key);
        return answer.json["result"].value("withdrawId", "");
    }

    // Declared first because path_ is built from it. It holds the server's database, the finished
    // books and every copy, and removes them when the books are deleted.
    TemporaryFolder folder_;
    std::string path_;
    std::map<std::string, std::string> names_;
};

// Making the books means running a server, so it is done once per suite and not for each test. The
// suites derived from this class inherit these functions, so each of them makes its own books and
// deletes them again.
class MoneyAuditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { books_ = new AuditedBooks(); }
    static void TearDownTestSuite() {
        delete books_;
        // The pointer is shared with the derived suites, which run one after another; clearing it
        // leaves no dangling pointer between them.
        books_ = nullptr;
    }

    static AuditedBooks* books_;
};

AuditedBooks* MoneyAuditTest::books_ = nullptr;

// Checks the sums as well as the exit code, so an audit that skipped some movement could not pass
// unnoticed.
TEST_F(MoneyAuditTest, TheBooksAsTheServerWroteThemHoldAndAddUp) {
    const auto run = RunMoneyAudit(books_->Copy("clean"));
    EXPECT_EQ(run.exitCode, 0) << run.report;
    EXPECT_TRUE(BrokenRules(run.report).empty()) << run.report;
    EXPECT_NE(run.report.find(": 3 accounts, "), std::string::npos) << run.report;
    // The balances are 122 for asha, 198 for ravi and 80 for mira, 400 in all. The finished tables
    // took 20, 10 and 10 in fees, and the prizes are 18 and 36. So 400 + 60 + 50 + 20 + 40 - 54 +
    // 25 makes 541.
    EXPECT_NE(run.report.find("balances 400 + withdrawals waiting 60 + paid out 50 + fees held 20 + fees of finished "
                              "tables 40 - prizes won 54 + purchases 25 = 541"),
              std::string::npos)
        << run.report;
    // The other side counts the money that came in: the paid deposit of 150, credits of 300, 20,
    // 20 and 50, and the reward of 1. The cancelled 80 appears on neither side.
    EXPECT_NE(run.report.find("deposits 150 + operator credits 390 + rewards 1 = 541"), std::string::npos)
        << run.report;
    // Each of these rules is broken by at least one corruption below, so a new rule needs a new
    // case as well as a new number here.
    EXPECT_NE(run.report.find("the books hold: all 14 rules"), std::string::npos) << run.report;
}

// The SQL and the row may use the placeholders, which are filled in just before use because the
// ids are known only once the books exist.
struct Corruption {
    const char* name;
    const char* sql;               // $asha, $ravi, $mira: account ids; $approved, $rejected, $pending: withdrawals
    std::set<std::string> broken;  // every rule the audit must find broken
    const char* row;               // a breaking row it must name
};

// GoogleTest calls this to show a failing case by its name.
void PrintTo(const Corruption& corruption, std::ostream* out) { *out << corruption.name; }

// Takes the shared books from the fixture and the single corruption from the parameter.
class CorruptionTest : public MoneyAuditTest, public ::testing::WithParamInterface<Corruption> {};

// Each case changes one thing in a fresh copy. In the first, asha's main wallet holds 15000 paise
// less 2500 for the dice and four fees of 1000, so the ledger says 8500 while the balance says
// 8501.
TEST_P(CorruptionTest, BreaksItsRulesAndNamesTheRows) {
    const std::string db = books_->Copy(GetParam().name);
    // The connection is gone when this statement ends, so the change is in the file before the
    // audit reads it.
    OpenOrFail(db)->Execute(books_->Fill(GetParam().sql));
    const auto run = RunMoneyAudit(db);
    EXPECT_EQ(run.exitCode, 1) << run.report;
    // The sets must be equal, so a rule that breaks without cause fails the test too. A lost
    // payout row leaves the totals whole because they add up balances, not ledger rows. A refund
    // into the wrong wallet breaks only the refunds rule, as 2000 paise leave one wallet and enter
    // another.
    EXPECT_EQ(BrokenRules(run.report), GetParam().broken) << run.report;
    EXPECT_NE(run.report.find(books_->Fill(GetParam().row)), std::string::npos) << run.report;
}

// A ledger row moves its balance too, unless the corruption is of the balance itself: the books stay
// consistent account by account, and only the rule about the movement can tell.
INSTANTIATE_TEST_SUITE_P(
    OneMovement, CorruptionTest,
    ::testing::Values(
        Corruption{"BalanceOffByOnePaisa",
                   "UPDATE accounts SET main_paise = main_paise + 1 WHERE id = $asha",
                   {"wallets", "totals"},
                   "account=$asha wallet=main ledger_paise=8500 balance_paise=8501"},
        Corruption{"LedgerRowMissing",
                   "DELETE FROM ledger WHERE kind = 'payout' AND reference = '1000000001'",
                   {"wallets", "prizes"},
                   "table=1000000001 account=$ravi wallet=win amount_paise=1800 prize_rows=0 prizes_won=1"},
        Corruption{"DepositRowWithoutPaidOrder",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) VALUES "
                   "($asha, 'main', 'deposit', 5000, 'A1forged000001', 1); "
                   "UPDATE accounts SET main_paise = main_paise + 5000 WHERE id = $asha",
                   {"deposits", "totals"},
                   "order=A1forged000001 account=$asha wallet=main amount_paise=5000 deposit_rows=1 paid_orders=0"},
        Corruption{"PaidOrderWithTwoRows",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) "
                   "SELECT account_id, wallet, kind, amount_paise, reference, created_at FROM ledger "
                   "WHERE kind = 'deposit'; UPDATE accounts SET main_paise = main_paise + 15000 WHERE id = $asha",
                   {"deposits", "totals"},
                   "order=A1auditdeposit1 account=$asha wallet=main amount_paise=15000 deposit_rows=2 paid_orders=1"},
        Corruption{"RejectedWithdrawalDebitedWithoutReversal",
                   "DELETE FROM ledger WHERE kind = 'withdrawal_refund'; "
                   "UPDATE accounts SET win_paise = win_paise - 5000 WHERE id = $ravi",
                   {"rejections", "totals"},
                   "withdrawal=$rejected account=$ravi wallet=win amount_paise=5000 reversal_rows=0 "
                   "rejected_requests=1"},
        Corruption{"ApprovedWithdrawalNeverDebited",
                   "DELETE FROM ledger WHERE kind = 'withdrawal' AND reference = '$approved'; "
                   "UPDATE accounts SET win_paise = win_paise + 5000 WHERE id = $ravi",
                   {"withdrawals", "totals"},
                   "withdrawal=$approved account=$ravi wallet=win amount_paise=-5000 debit_rows=0 requests=1"},
        Corruption{"OperatorCreditNotCounted",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) VALUES "
                   "($asha, 'bonus', 'admin_credit', 10000, 'admin', 1); "
                   "UPDATE accounts SET bonus_paise = bonus_paise + 10000 WHERE id = $asha",
                   {"operator credits", "totals"},
                   "account=$asha wallet=bonus amount_paise=10000 credit_rows=1 grants=0"},
        Corruption{"UnknownKindOfMovement",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) VALUES "
                   "($asha, 'bonus', 'bonus_gift', 500, 'gift', 1); "
                   "UPDATE accounts SET bonus_paise = bonus_paise + 500 WHERE id = $asha",
                   {"ledger rows", "totals"},
                   "account_id=$asha wallet=bonus kind=bonus_gift amount_paise=500 reference=gift"},
        Corruption{"RewardOfAnotherAmount",
                   "UPDATE ledger SET amount_paise = 10000 WHERE kind = 'reward'; "
                   "UPDATE accounts SET bonus_paise = bonus_paise + 9900 WHERE id = $asha",
                   {"rewards", "totals"},
                   "platform=facebook account=$asha wallet=bonus amount_paise=10000 reward_rows=1 claims=0"},
        Corruption{"PurchaseNeverPaid",
                   "DELETE FROM ledger WHERE kind = 'purchase'; "
                   "UPDATE accounts SET main_paise = main_paise + 2500 WHERE id = $asha",
                   {"purchases", "totals"},
                   "item=dice-neon account=$asha paid_paise=0 price_paise=2500"},
        Corruption{"EntryFeeNeverTaken",
                   "DELETE FROM ledger WHERE kind = 'stake' AND reference = '1000000001' AND account_id = $asha; "
                   "UPDATE accounts SET main_paise = main_paise + 1000 WHERE id = $asha",
                   {"entry fees", "totals"},
                   "table=1000000001 account=$asha paid_paise=0 stake_paise=1000"},
        Corruption{"StakeRecordLost",
                   "DELETE FROM game_stakes WHERE table_id = '1000000004' AND account_id = $mira",
                   {"entry fees", "seats", "totals"},
                   "table=1000000004 stake_status=held fee_paise=1000 players_counted=2 stakes=1"},
        Corruption{"StakeStillHeldAtAFinishedTable",
                   "UPDATE game_stakes SET status = 'held' WHERE table_id = '1000000001' AND account_id = $asha",
                   {"seats"},
                   "table=1000000001 stake_status=held fee_paise=1000 players_counted=0 stakes=1"},
        Corruption{"PrizeAboveTheTableTerms",
                   "UPDATE game_tables SET prize_paise = 2000 WHERE table_id = '1000000001'; "
                   "UPDATE ledger SET amount_paise = 2000 WHERE kind = 'payout' AND reference = '1000000001'; "
                   "UPDATE accounts SET win_paise = win_paise + 200 WHERE id = $ravi",
                   {"tables"},
                   "table_id=1000000001 status=finished players=2 humans=2 fee_paise=1000 "
                   "commission_basis_points=1000 winner_account_id=$ravi prize_paise=2000"},
        Corruption{"PrizePaidTwice",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) "
                   "SELECT account_id, wallet, kind, amount_paise, reference, created_at FROM ledger "
                   "WHERE kind = 'payout' AND reference = '1000000001'; "
                   "UPDATE accounts SET win_paise = win_paise + 1800 WHERE id = $ravi",
                   {"prizes", "totals"},
                   "table=1000000001 account=$ravi wallet=win amount_paise=1800 prize_rows=2 prizes_won=1"},
        Corruption{
            "RefundIntoAnotherWallet",
            "UPDATE ledger SET wallet = 'win' WHERE kind = 'stake_refund' AND reference = '1000000003' "
            "AND account_id = $mira AND wallet = 'bonus'; "
            "UPDATE accounts SET bonus_paise = bonus_paise - 2000, win_paise = win_paise + 2000 WHERE id = $mira",
            {"refunds"},
            "table=1000000003 account=$mira wallet=bonus refunded_paise=0 taken_paise=2000"},
        Corruption{"RefundAtAFinishedTable",
                   "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) VALUES "
                   "($asha, 'main', 'stake_refund', 1000, '1000000001', 1); "
                   "UPDATE accounts SET main_paise = main_paise + 1000 WHERE id = $asha",
                   {"refunds", "totals"},
                   "table=1000000001 account=$asha wallet=main refunded_paise=1000 taken_paise=0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The update makes one balance wrong in each of the three accounts, so three rows break the same
// rule. Without the flag all three are shown, and with a limit of 2 just two; both runs still exit
// with 1.
TEST_F(MoneyAuditTest, RowsSaysHowManyBreakingRowsEachRuleShows) {
    const std::string db = books_->Copy("every-balance");
    OpenOrFail(db)->Execute("UPDATE accounts SET bonus_paise = bonus_paise + 1");
    // Counts the rows by the text that starts each one's figures. Stepping on by one character is
    // enough, as the text cannot overlap itself.
    const auto count = [](const std::string& report) {
        std::size_t rows = 0;
        for (auto at = report.find("wallet=bonus ledger_paise"); at != std::string::npos;
             at = report.find("wallet=bonus ledger_paise", at + 1))
            ++rows;
        return rows;
    };
    const auto all = RunMoneyAudit(db);
    const auto two = RunMoneyAudit(db, {"--rows", "2"});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(two.exitCode, 1);
    EXPECT_EQ(count(all.report), 3u) << all.report;
    EXPECT_EQ(count(two.report), 2u) << two.report;
}

// Arguments the audit must refuse, in the order they are typed after the word audit.
struct BadFlag {
    const char* name;
    std::vector<std::string> arguments;
};

// Shows a failing case by its name, as for the corruptions.
void PrintTo(const BadFlag& flag, std::ostream* out) { *out << flag.name; }

class AuditFlagTest : public MoneyAuditTest, public ::testing::WithParamInterface<BadFlag> {};

// The database named here does not exist, which alone would make the audit exit with 1. An exit
// with 2 therefore shows that the arguments were checked first.
TEST_P(AuditFlagTest, ExitsWithTwoBeforeLookingForTheDatabase) {
    TemporaryFolder folder;
    const auto run = RunMoneyAudit(folder.Path() + "/none.db", GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2) << run.report;
    EXPECT_NE(run.report.find("usage: quilla-server admin [--db PATH] audit [--rows N]"), std::string::npos)
        << run.report;
}

// The values 0 and 1001 lie outside the accepted range on either side. The last case puts the
// stray word after a valid flag, so the program has to read its arguments to the end.
INSTANTIATE_TEST_SUITE_P(Audit, AuditFlagTest,
                         ::testing::Values(BadFlag{"UnknownFlag", {"--verbose"}},
                                           BadFlag{"RowsWithoutValue", {"--rows"}},
                                           BadFlag{"RowsNotANumber", {"--rows", "ten"}},
                                           BadFlag{"RowsZero", {"--rows", "0"}},
                                           BadFlag{"RowsTooMany", {"--rows", "1001"}},
                                           BadFlag{"StrayArgument", {"--rows", "5", "deposits"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs one audit that passes and one that fails, since each takes its own way through the report
// and neither may leave a trace in the file.
TEST_F(MoneyAuditTest, NeitherAPassingNorAFailingAuditWritesTheDatabase) {
    const std::string clean = books_->Copy("untouched-clean");
    const std::string broken = books_->Copy("untouched-broken");
    OpenOrFail(broken)->Execute("DELETE FROM ledger WHERE kind = 'purchase'");
    // The bytes are read after the corruption has been written and its connection closed, so a
    // later difference can only come from the audit.
    const std::string cleanBefore = FileBytes(clean), brokenBefore = FileBytes(broken);
    EXPECT_EQ(RunMoneyAudit(clean).exitCode, 0);
    EXPECT_EQ(RunMoneyAudit(broken).exitCode, 1);
    EXPECT_EQ(FileBytes(clean), cleanBefore);
    EXPECT_EQ(FileBytes(broken), brokenBefore);
}

// SQLite can create a file that it is asked to open. An audit that did so would report on empty
// books and hide a mistyped path.
TEST_F(MoneyAuditTest, AMissingDatabaseIsNotCreated) {
    TemporaryFolder folder;
    const auto run = RunMoneyAudit(folder.Path() + "/none.db");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.report.find("cannot open database"), std::string::npos) << run.report;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/none.db"));
}

TEST_F(MoneyAuditTest, ADatabaseOfAnotherSchemaIsNotMigrated) {
    const std::string db = books_->Copy("older");
    // Only the version number goes back; the tables keep their present shape. The audit must
    // refuse by the number alone, without trying its queries.
    OpenOrFail(db)->Execute("PRAGMA user_version = 5");
    const auto run = RunMoneyAudit(db);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.report.find("is not at this program's schema version"), std::string::npos) << run.report;
    // Opened anew to read what is in the file. A version still at 5 shows that the audit did not
    // upgrade the database before it refused.
    EXPECT_EQ(store::Schema::Version(*OpenOrFail(db)), 5);
}

// Money moved before the records of credits, reward amounts and paying players existed: the upgrade makes
// those records from the ledger, and the books hold after it.
TEST_F(MoneyAuditTest, BooksFromBeforeTheMoneyRecordsHoldAfterTheUpgrade) {
    TemporaryFolder folder;
    const std::string db = folder.Path() + "/old.db";
    auto connection = OpenOrFail(db);
    const auto& migrations = store::Schema::Migrations();
    // The store's first five migrations, run by hand, give the schema as it was at version 5.
    // Schema::Migrate would go straight to the newest version and leave nothing to upgrade.
    for (int version = 0; version < 5; ++version) connection->Execute(migrations[static_cast<std::size_t>(version)]);
    connection->Execute("PRAGMA user_version = 5");
    // The game's tables have a version of their own, kept in the settings table, so that table has
    // to exist before the version can be written.
    connection->Execute(game::GameSchema::Migrations()[0]);
    connection->Execute("INSERT INTO settings (key, value) VALUES ('game_schema_version', '1')");
    // As the server wrote them then: a credit, a reward, and a table won by its player.
    connection->Execute(R"sql(
INSERT INTO accounts (id, user_name, mobile, login_type, referral_code, main_paise, win_paise, bonus_paise, created_at)
VALUES (7, 'Old', '9000000899', 'custom', 'OLD7', 4000, 1800, 100, 1);
INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) VALUES
    (7, 'main', 'admin_credit', 5000, 'welcome', 1),
    (7, 'bonus', 'reward', 100, 'youtube', 1),
    (7, 'main', 'stake', -1000, '1000000077', 1),
    (7, 'win', 'payout', 1800, '1000000077', 1);
INSERT INTO social_rewards (account_id, platform, created_at) VALUES (7, 'youtube', 1);
INSERT INTO game_tables (table_id, room_id, kind, players, game_mode, fee_paise, commission_basis_points, status,
                         winner_account_id, prize_paise, started_at, ended_at)
VALUES ('1000000077', 'classic-2-10', 'public', 2, 'Classic', 1000, 1000, 'finished', 7, 1800, 1, 2);
INSERT INTO game_stakes (table_id, account_id, fee_paise, status) VALUES ('1000000077', 7, 1000, 'settled');
)sql");
    // By hand the rows already add up: 5000 credited less a fee of 1000 leaves 4000 in main, with
    // 1800 won and 100 as a reward. The two upgrades must fill in the newer records from these
    // rows without changing a balance.
    ASSERT_EQ(store::Schema::Migrate(*connection), "");
    ASSERT_EQ(game::GameSchema::Migrate(*connection), "");
    // Closes the connection so that the audit, a program of its own, opens a database no one else
    // is using.
    connection.reset();
    EXPECT_TRUE(BooksHold(db));
}

// Deposits keep landing while the audits run: each audit reads one snapshot, so none of them sees a
// balance without its ledger row or an order without its deposit. On the run's store: PostgreSQL's audit
// copies its snapshot first.
TEST_F(MoneyAuditTest, AuditsBesideALiveServerReadOneSnapshotEach) {
    TemporaryFolder folder;
    const testsupport::TestStore store(folder.Path());
    const std::string db = store.Address();
    // Declared after the store and so destroyed before it, which keeps the database in place for
    // as long as the server runs.
    ServerProcess server(folder.Path() + "/server.log");
    // Port 0 lets the system choose a free port, so runs side by side do not collide; the client
    // asks the server for the one it got.
    ASSERT_TRUE(server.Start(
        {"--db", db, "--data-folder", folder.Path(), "--http-port", "0", "--durability", "normal", "--dev-pages"}))
        << server.Log();
    const ApiClient client(server.Port());
    const auto account = client.CreateAccount("9000000811");
    // Shared between the two threads, hence atomic: one tells the payer to end, the other counts
    // its rounds.
    std::atomic<bool> stop{false};
    std::atomic<int> deposits{0};
    // Pays 50 again and again under a new order number each time, so every round is a payment of
    // its own. The limit of 2000 ends the thread even if the audits take very long.
    std::thread payer([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            const std::string orderId = "A1live" + std::to_string(i);
            const auto page =
                client.Get(std::string(kPayBase) + "/pay_by_paytm/" + orderId + "/" + account.userId + "/50/false");
            client.PostText(std::string(kPayBase) + "/confirm",
                            "orderId=" + orderId + "&signature=" + HiddenInput(page.body, "signature") + "&action=pay",
                            "", "application/x-www-form-urlencoded");
            ++deposits;
        }
    });
    // The results are collected first and checked only after the join. The thread uses variables
    // of this function by reference, so it must have ended before they go out of scope.
    std::vector<MoneyAuditRun> runs;
    for (int i = 0; i < 20; ++i) runs.push_back(RunMoneyAudit(db));
    // Read before the payer is told to stop, so the figure covers only the time in which audits
    // were running.
    const int duringAudits = deposits;
    stop = true;
    payer.join();
    for (const auto& run : runs) EXPECT_EQ(run.exitCode, 0) << run.report;
    EXPECT_GT(duringAudits, 0) << "no deposit landed while the audits ran";
}

// The audit of a PostgreSQL store is the audit of its books, not of an empty copy: a balance changed
// behind the ledger's back breaks the wallets rule and is named.
TEST(PostgresAuditTest, FindsABalanceChangedBehindTheLedger) {
    if (!testsupport::TestStore::IsPostgres()) GTEST_SKIP() << "a test of the PostgreSQL store";
    TestServer server;
    const auto account = server.CreateAccount("9000000821");
    ASSERT_EQ(server.Admin({"credit", account.userId, "main", "100"}), 0);
    // The books hold before the change, so whatever the second audit finds comes from the update
    // below.
    ASSERT_TRUE(BooksHold(server.DbPath()));
    {
        // The scope closes the connection once the balance is changed, before the audit starts.
        auto connection = OpenOrFail(server.DbPath());
        connection->Execute("UPDATE accounts SET main_paise = main_paise + 1 WHERE id = " + account.userId);
    }
    const auto run = RunMoneyAudit(server.DbPath());
    EXPECT_EQ(run.exitCode, 1) << run.report;
    // One paisa too many in main differs from the ledger's 10000 and also from the 100 rupees of
    // operator credit, so the wallets rule and the totals break together.
    EXPECT_EQ(BrokenRules(run.report), (std::set<std::string>{"wallets", "totals"})) << run.report;
    EXPECT_NE(run.report.find("account=" + account.userId + " wallet=main"), std::string::npos) << run.report;
}

}  // namespace
}  // namespace server::testing
