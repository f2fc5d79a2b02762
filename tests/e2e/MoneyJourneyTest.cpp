#include "BackEnd.h"
#include "PlayerClient.h"
#include "platform/Json.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using platform::Json;

const std::string Wallet = "Wallet/Screens/";
const std::string Redeem = "RedeemAmount/Pages/";
const std::string History = "RedeemAmount/Pages/WithdrawalHistoryScreen/History/";
const std::string WithdrawPath = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
const std::string WithdrawnText = "Amount withdrawal successfuly.";

// A one-pixel PNG, as the KYC photos are sent: standard Base64.
const std::string TinyPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

std::vector<std::vector<std::string>> TableOf(const std::string& output) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        if (!line.empty() && line.back() == '\t') cells.push_back("");
        rows.push_back(cells);
    }
    if (!rows.empty()) rows.erase(rows.begin());  // the heading
    return rows;
}

// A player of the money screens: his game in the window, his account and his data folder.
struct Player {
    std::unique_ptr<PlayerClient> client;
    NewAccount account;
    std::string userId;
    std::filesystem::path folder;
};

// The money screens of the game in the window against the real back end: players registered through the
// window, money and KYC decisions through the operator's commands, and what the screens then show.
class MoneyJourneyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backEnd.Started()) << backEnd.Log(); }

    std::filesystem::path NewFolder() {
        folders.push_back(std::make_unique<server::testing::TemporaryFolder>());
        return folders.back()->Path();
    }

    NewAccount FreshAccount(const std::string& name) {
        static std::atomic<int> next{0};
        NewAccount account;
        account.userName = name;
        account.mobile = "97" + std::to_string(10000000 + (getpid() % 5000) * 100 + next++);
        account.email = "player" + account.mobile + "@example.com";
        return account;
    }

    // A new player from the main menu through registration and the OTP to the main menu, logged in.
    Player Registered(const std::string& name, std::vector<std::string> extraArguments = {}) {
        Player player;
        player.folder = NewFolder();
        player.client = std::make_unique<PlayerClient>(backEnd, player.folder, std::move(extraArguments));
        player.account = FreshAccount(name);
        std::string failure = journey::RegisterAndLogIn(*player.client, backEnd, player.account);
        EXPECT_EQ(failure, "");
        player.userId = journey::UserIdOf(backEnd, player.account.mobile);
        EXPECT_FALSE(player.userId.empty());
        return player;
    }

    // ---- the back end's own requests, for what no screen on this branch sends yet (the KYC submission) ----

    Json Post(const std::string& path, const Json& body, const std::string& token = "") {
        httplib::Client http(backEnd.HttpAddress());
        http.set_read_timeout(20, 0);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result answer = http.Post(path, headers, platform::WriteJson(body), "application/json");
        if (!answer) return Json();
        return platform::ParseJson(answer->body).value;
    }
    // A session of the player's account from his own device (its identifier is in his data folder), beside
    // the game's: a login revokes no other session.
    std::string SessionOf(const Player& player) {
        std::ifstream file(player.folder / "device-id");
        std::string device;
        std::getline(file, device);
        Json login = Post("/api/login", {{"email", player.account.mobile},
                                         {"password", player.account.password},
                                         {"LoginType", "custom"},
                                         {"deviceId", device}});
        EXPECT_EQ(login.value("success", 0), 1) << login;
        return login.contains("result") ? login["result"].value("token", "") : "";
    }
    // Aadhaar with both photos and (unless the player enters it through the KYC screen) the bank account, one
    // item per request as the back end takes them.
    void SubmitKyc(const Player& player, const std::string& holder = "Asha Rao", bool withBank = true) {
        const std::string token = SessionOf(player);
        const std::string kyc = "/quilla/PhpApi/index.php/Kyc/addKyc";
        Json aadhaar = Post(kyc,
                            {{"userId", player.userId},
                             {"aadharNo", "234567890123"},
                             {"aadharFrontImg", TinyPng},
                             {"aadharBackImg", TinyPng}},
                            token);
        EXPECT_EQ(aadhaar.value("success", 0), 1) << aadhaar;
        if (!withBank) return;
        Json bank = Post(kyc,
                         {{"userId", player.userId},
                          {"accno", "001234567890"},
                          {"accHolderName", holder},
                          {"ifsc", "SBIN0001234"},
                          {"bankName", "State Bank of India"},
                          {"bankCity", "Pune Camp"}},
                         token);
        EXPECT_EQ(bank.value("success", 0), 1) << bank;
    }
    void ApproveKyc(const Player& player) {
        for (const char* item : {"aadhaar", "bank"}) {
            BackEnd::AdminResult approved = backEnd.Admin({"kyc-verify", player.userId, item});
            EXPECT_EQ(approved.exitCode, 0) << item << approved.output;
        }
    }
    void Credit(const Player& player, const std::string& wallet, const std::string& amount) {
        BackEnd::AdminResult credited = backEnd.Admin({"credit", player.userId, wallet, amount});
        ASSERT_EQ(credited.exitCode, 0) << credited.output;
    }
    // The withdrawals the back end recorded, from `quilla-server admin withdrawals`.
    std::vector<std::vector<std::string>> Withdrawals() { return TableOf(backEnd.Admin({"withdrawals"}).output); }
    std::vector<std::vector<std::string>> Ledger(const Player& player) {
        return TableOf(backEnd.Admin({"ledger", player.userId}).output);
    }
    // Money columns of `admin users`: main, win, bonus.
    std::vector<std::string> BalancesOf(const Player& player) {
        for (const auto& row : TableOf(backEnd.Admin({"users"}).output)) {
            if (row.size() >= 10 && row[0] == player.userId) return {row[7], row[8], row[9]};
        }
        return {};
    }
    // How many requests of that path the server has answered.
    int Requests(const std::string& path) {
        std::string log = backEnd.Log();
        int count = 0;
        for (std::size_t at = log.find(" " + path + " "); at != std::string::npos;
             at = log.find(" " + path + " ", at + 1))
            ++count;
        return count;
    }

    // ---- the window ----

    // Waits until the loading screen, which covers a screen while its request is out, has gone.
    static bool Settled(PlayerClient& client) {
        return client.WaitUntil([&] { return !client.Showing("LoadingScreen"); });
    }
    // From the main menu: a menu button and the screen it opens, once its first answers are in.
    static bool OpenFromMenu(PlayerClient& client, const std::string& button, const std::string& shows) {
        client.Wait(0.6);
        if (!client.WaitUntil([&] { return client.Tap("MainMenu/Buttons/" + button); }, 5s)) return false;
        if (!client.WaitForShowing(shows)) return false;
        bool settled = Settled(client);
        client.Wait(0.6);
        return settled;
    }
    // A tap once the lock of the last tap has let go.
    static bool Press(PlayerClient& client, const std::string& path) {
        client.Wait(0.6);
        return client.WaitUntil([&] { return client.Tap(path); }, 5s);
    }
    static std::string Toast(PlayerClient& client) { return client.TextOf("Toast/Text"); }
    static bool BackToMainMenu(PlayerClient& client, const std::string& backButton) {
        if (client.Showing("Message")) client.PressMessageButton("Ok");
        Press(client, backButton);
        return client.WaitForShowing("MainMenu/Buttons/online");
    }

    // The rows a list shows: for each row, its texts by the name of the node that shows them.
    static std::vector<std::map<std::string, std::string>> RowsOf(PlayerClient& client, const std::string& list) {
        std::vector<std::map<std::string, std::string>> rows;
        Json content = client.Dump(list);
        if (!content.is_object()) return rows;
        for (const Json& row : content.value("children", Json::array())) {
            std::map<std::string, std::string> texts;
            for (const Json& part : row.value("children", Json::array())) {
                if (part.contains("text")) texts[part.value("name", "")] = part.value("text", "");
            }
            rows.push_back(texts);
        }
        return rows;
    }
    // A new account made over the back end's own requests, with its number confirmed: a player who does not
    // need a window of his own. Its user id.
    std::string RegisteredOverHttp(const NewAccount& account) {
        Json signUp = Post("/api/signUp", {{"userName", account.userName},
                                           {"email", account.email},
                                           {"mobile", account.mobile},
                                           {"referalCode", ""},
                                           {"country_name", "India"},
                                           {"password", account.password},
                                           {"socialId", ""},
                                           {"registrationType", "custom"},
                                           {"deviceId", "device-" + account.mobile},
                                           {"deviceName", "desk"},
                                           {"deviceOs", "Linux"},
                                           {"deviceRam", "8192"},
                                           {"deviceModel", "desk"},
                                           {"deviceProcessor", "x86_64"}});
        EXPECT_EQ(signUp.value("success", 0), 1) << signUp;
        const std::string token = signUp.contains("result") ? signUp["result"].value("token", "") : "";
        Json verified =
            Post("/api/OtpVerify", {{"mobile", account.mobile}, {"otp", backEnd.OtpSentTo(account.mobile)}}, token);
        EXPECT_EQ(verified.value("success", 0), 1) << verified;
        return journey::UserIdOf(backEnd, account.mobile);
    }

    BackEnd backEnd;
    std::vector<std::unique_ptr<server::testing::TemporaryFolder>> folders;
};

// How the history shows a ledger row's time: the day, month and year, then the time, without leading zeros,
// in the zone of the machine both programs run on.
std::string ShownDate(const std::string& secondsSince1970) {
    std::time_t seconds = static_cast<std::time_t>(std::stoll(secondsSince1970));
    std::tm local{};
    localtime_r(&seconds, &local);
    return "Date - " + std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_year + 1900) + "   Time - " + std::to_string(local.tm_hour) + ":" +
           std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
}

// Every field of the wallet and the withdrawal screens with a value it must not take: each gets its own text
// and no withdrawal reaches the back end.
TEST_F(MoneyJourneyTest, BadInputAndAmountsBelowEachMinimumGetTheirTextAndSendNothing) {
    Player player = Registered("Asha");
    PlayerClient& game = *player.client;
    Credit(player, "win", "500");
    SubmitKyc(player);
    ApproveKyc(player);
    const int withdrawalsBefore = Requests(WithdrawPath);

    // What the player types, what the field keeps of it (digit fields drop other characters as they come),
    // and the text the screen answers with.
    struct Case {
        const char* page;
        const char* typed;
        const char* kept;
        const char* mobile;
        const char* submit;
        const char* text;
    };
    const Case wallet[] = {
        {"AddMoney", "", "", "", "submitAddMoney", "Please enter amount to deposit"},
        {"AddMoney", "abc", "", "", "submitAddMoney", "Please enter amount to deposit"},
        {"AddMoney", "49", "49", "", "submitAddMoney", "Minimum amount to deposit is 50"},
        {"AddMoney", "0", "0", "", "submitAddMoney", "Minimum amount to deposit is 50"},
        {"AddMoney", "-50", "-50", "", "submitAddMoney", "Please enter the amount to deposit in whole rupees"},
        {"WithdrawMoney", "", "", "", "submitWithdrawMoney", "Please enter amount to withdraw"},
        {"WithdrawMoney", "99", "99", "", "submitWithdrawMoney", "Minimum amount to withdraw is 100"},
        {"WithdrawMoney", "1e3", "13", "", "submitWithdrawMoney", "Minimum amount to withdraw is 100"},
        {"WithdrawMoney", "-150", "-150", "", "submitWithdrawMoney",
         "Please enter the amount to withdraw in whole rupees"},
    };
    ASSERT_TRUE(OpenFromMenu(game, "wallet", Wallet + "Menu/addMoney"));
    for (const Case& c : wallet) {
        const std::string page = Wallet + c.page + "/";
        const bool deposit = std::string(c.page) == "AddMoney";
        ASSERT_TRUE(Press(game, Wallet + "Menu/" + (deposit ? "addMoney" : "withdrawMoney"))) << c.page;
        ASSERT_TRUE(game.WaitForShowing(page + c.submit)) << c.page << " " << game.MessageText();
        game.Type(page + "Amount", c.typed);
        EXPECT_EQ(game.InputOf(page + "Amount"), c.kept) << c.typed;
        ASSERT_TRUE(Press(game, page + c.submit));
        EXPECT_TRUE(game.WaitUntil([&] { return Toast(game) == c.text; }, 5s))
            << c.page << " '" << c.typed << "': " << Toast(game);
        EXPECT_TRUE(game.Showing(page + c.submit)) << "the form stays: " << c.typed;
        ASSERT_TRUE(Press(game, "Wallet/Buttons/back"));
        // The next toast must be a new one.
        game.WaitUntil([&] { return Toast(game).empty(); }, 10s);
    }
    // Paytm chosen without a number.
    ASSERT_TRUE(Press(game, Wallet + "Menu/withdrawMoney"));
    ASSERT_TRUE(Press(game, Wallet + "WithdrawMoney/Paytm"));
    game.Type(Wallet + "WithdrawMoney/Amount", "150");
    game.Type(Wallet + "WithdrawMoney/Mobile", "");
    ASSERT_TRUE(Press(game, Wallet + "WithdrawMoney/submitWithdrawMoney"));
    EXPECT_TRUE(game.WaitUntil([&] { return Toast(game) == "Please enter valid mobile number"; }, 5s)) << Toast(game);
    ASSERT_TRUE(Press(game, "Wallet/Buttons/back"));
    ASSERT_TRUE(BackToMainMenu(game, "Wallet/Buttons/back"));

    const Case redeem[] = {
        {"PaytmScreen", "", "", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "0", "0", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "fifty", "", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "-60", "-60", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "60.505", "60.505", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "60.", "60.", "9123456780", "PaytmWithdraw", "Please Enter valid amount to withdraw"},
        {"PaytmScreen", "49", "49", "9123456780", "PaytmWithdraw",
         "Withdraw amount should be greater than or equals to 50"},
        {"PaytmScreen", "500.01", "500.01", "9123456780", "PaytmWithdraw",
         "Withdraw amount should be less than or equals to your total amount"},
        {"PaytmScreen", "60", "60", "912345678", "PaytmWithdraw",
         "Please enter valid mobile number which is linked with Paytm."},
        {"PaytmScreen", "60", "60", "91234567ab", "PaytmWithdraw",
         "Please enter valid mobile number which is linked with Paytm."},
        {"PaytmScreen", "60", "60", "", "PaytmWithdraw",
         "Please enter valid mobile number which is linked with Paytm."},
        {"BanktransferScreen", "", "", "", "BankWithdraw", "Please Enter valid amount to withdraw"},
        {"BanktransferScreen", "0.00", "0.00", "", "BankWithdraw", "Please Enter valid amount to withdraw"},
        {"BanktransferScreen", "1.2.3", "1.23", "", "BankWithdraw", "Withdraw amount should be in between 100 to 500"},
        {"BanktransferScreen", "99.5", "99.5", "", "BankWithdraw", "Withdraw amount should be in between 100 to 500"},
        {"BanktransferScreen", "600", "600", "", "BankWithdraw", "Withdraw amount should be in between 100 to 500"},
        {"BanktransferScreen", "1,000", "1000", "", "BankWithdraw", "Withdraw amount should be in between 100 to 500"},
    };
    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/Paytm"));
    for (const Case& c : redeem) {
        const std::string page = Redeem + c.page + "/";
        const bool paytm = std::string(c.page) == "PaytmScreen";
        ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/" + (paytm ? "Paytm" : "bankTransfer")));
        ASSERT_TRUE(game.WaitForShowing(page + c.submit)) << c.page << " " << game.MessageText();
        game.Type(page + "Amount", c.typed);
        EXPECT_EQ(game.InputOf(page + "Amount"), c.kept) << c.typed;
        if (paytm) game.Type(page + "Mobile", c.mobile);
        ASSERT_TRUE(Press(game, page + c.submit));
        EXPECT_TRUE(game.WaitForMessage(c.text, 5s)) << c.page << " '" << c.typed << "': " << game.MessageText();
        game.PressMessageButton("Ok");
        ASSERT_TRUE(Press(game, "RedeemAmount/Buttons/back"));
    }
    game.Wait(0.5);
    EXPECT_EQ(Requests(WithdrawPath), withdrawalsBefore);
    EXPECT_TRUE(Withdrawals().empty()) << backEnd.Admin({"withdrawals"}).output;
    EXPECT_EQ(BalancesOf(player), (std::vector<std::string>{"0", "500", "0"}));
}

// The operator's KYC decision is what opens the bank way: before it the bank page leads to the KYC, after it
// the bank page shows the account submitted, a withdrawal goes through, and the history lists it.
TEST_F(MoneyJourneyTest, KycApprovedByTheOperatorLetsABankWithdrawalThroughAndTheHistoryShowsIt) {
    Player player = Registered("Asha");
    PlayerClient& game = *player.client;
    Credit(player, "win", "300");
    SubmitKyc(player, "Asha Rao");
    // The withdrawal screen bounds a payout by the balance the game last heard of: the player comes back.
    game.Restart();
    ASSERT_TRUE(journey::ReachMainMenu(game));
    ASSERT_TRUE(game.WaitForText("MainMenu/Header/Balance/Text", "300.00"));

    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/bankTransfer"));
    EXPECT_TRUE(game.WaitForMessage("Your KYC is not completed, please make sure to submit all details.", 5s))
        << game.MessageText();
    ASSERT_TRUE(game.PressMessageButton("No"));
    EXPECT_FALSE(game.Showing(Redeem + "BanktransferScreen/BankWithdraw"));
    ASSERT_TRUE(BackToMainMenu(game, "RedeemAmount/Buttons/back"));

    ApproveKyc(player);
    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(game.WaitForShowing(Redeem + "BanktransferScreen/BankWithdraw")) << game.MessageText();
    const std::string details = Redeem + "BanktransferScreen/Details/";
    EXPECT_EQ(game.TextOf(details + "AccountHolderName/Value"), "Asha Rao");
    EXPECT_EQ(game.TextOf(details + "AccountNo/Value"), "001234567890");
    EXPECT_EQ(game.TextOf(details + "BankName/Value"), "State Bank of India");
    EXPECT_EQ(game.TextOf(details + "IfscCode/Value"), "SBIN0001234");
    EXPECT_EQ(game.InputOf(Redeem + "BanktransferScreen/Amount"), "0");
    game.Type(Redeem + "BanktransferScreen/Amount", "150");
    ASSERT_TRUE(Press(game, Redeem + "BanktransferScreen/BankWithdraw"));
    EXPECT_TRUE(game.WaitForMessage(WithdrawnText)) << game.MessageText();
    EXPECT_TRUE(game.WaitForShowing("MainMenu/Buttons/online")) << "the refresh leads to the main menu";
    EXPECT_TRUE(game.WaitForText("MainMenu/Header/Balance/Text", "150.00"));
    ASSERT_TRUE(game.PressMessageButton("Ok"));

    std::vector<std::vector<std::string>> withdrawals = Withdrawals();
    ASSERT_EQ(withdrawals.size(), 1u) << backEnd.Admin({"withdrawals"}).output;
    EXPECT_EQ(BalancesOf(player), (std::vector<std::string>{"0", "150", "0"}));
    std::vector<std::vector<std::string>> ledger = Ledger(player);
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[1][2], "withdrawal");
    EXPECT_EQ(ledger[1][4], "-150");

    // Waiting for the operator, the withdrawal is not a success yet; approved, it is.
    auto history = [&] {
        EXPECT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/withdralHistory"));
        EXPECT_TRUE(Press(game, Redeem + "WithdrawalScreen/withdralHistory"));
        EXPECT_TRUE(game.WaitUntil([&] { return RowsOf(game, History + "List/Content").size() == 2; }))
            << game.MessageText();
        std::vector<std::map<std::string, std::string>> rows = RowsOf(game, History + "List/Content");
        EXPECT_TRUE(Press(game, "RedeemAmount/Buttons/back"));  // to the choice of pages, then out
        EXPECT_TRUE(BackToMainMenu(game, "RedeemAmount/Buttons/back"));
        return rows;
    };
    std::vector<std::map<std::string, std::string>> pending = history();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0]["Amount"], "Amount : -150");
    EXPECT_EQ(pending[0]["Id"], "Transaction Id : " + ledger[1][0]);
    EXPECT_EQ(pending[0]["Status"], "Status : Pending");
    EXPECT_EQ(pending[1]["Amount"], "Amount : 300");
    EXPECT_EQ(pending[1]["Status"], "Status : Success");
    ASSERT_EQ(backEnd.Admin({"withdrawal-approve", withdrawals[0][0]}).exitCode, 0);
    std::vector<std::map<std::string, std::string>> approved = history();
    ASSERT_EQ(approved.size(), 2u);
    EXPECT_EQ(approved[0]["Amount"], "Amount : -150");
    EXPECT_EQ(approved[0]["Status"], "Status : Success");
}

// A bank payout without a complete KYC leads to the KYC screen's bank page; the details entered there go to
// the back end and the player comes back to the withdrawal screen; once the operator approved them the bank
// page shows them and pays out to them.
TEST_F(MoneyJourneyTest, ABankPayoutWithoutKycOpensTheKycBankPageAndComesBackToTheWithdrawal) {
    const std::string kyc = "KYC/Pages/Kyc/";
    Player player = Registered("Asha");
    PlayerClient& game = *player.client;
    Credit(player, "win", "300");
    SubmitKyc(player, "", false);
    game.Restart();
    ASSERT_TRUE(journey::ReachMainMenu(game));
    ASSERT_TRUE(game.WaitForText("MainMenu/Header/Balance/Text", "300.00"));

    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(game.WaitForMessage("Your KYC is not completed, please make sure to submit all details.", 5s))
        << game.MessageText();
    ASSERT_TRUE(game.PressMessageButton("Yes"));
    ASSERT_TRUE(game.WaitForShowing(kyc + "BankDetails/AccountHolderName/Edit")) << game.MessageText();
    EXPECT_FALSE(game.Showing(kyc + "Details/Title")) << "the bank page, not the KYC's overview";
    const std::pair<const char*, const char*> entries[] = {{"AccountHolderName", "Asha Ramachandran"},
                                                           {"AccountNo", "001234567890"},
                                                           {"IFSC", "SBIN0001234"},
                                                           {"BankName", "State Bank of India"},
                                                           {"Bank_Address", "Pune Camp"}};
    for (const auto& [field, value] : entries) {
        ASSERT_TRUE(Press(game, kyc + "BankDetails/" + field + "/Edit")) << field;
        ASSERT_TRUE(game.WaitForShowing("KYC/FieldPopUp/Panel/Field")) << field;
        game.Type("KYC/FieldPopUp/Panel/Field", value);
        ASSERT_TRUE(Press(game, "KYC/FieldPopUp/Panel/Submit")) << field;
        ASSERT_TRUE(game.WaitUntil([&] { return !game.Showing("KYC/FieldPopUp/Panel/Field"); })) << field;
    }
    // Stored, the KYC sends the player back where he came from.
    ASSERT_TRUE(Press(game, kyc + "BankDetails/Submit"));
    ASSERT_TRUE(game.WaitForShowing(Redeem + "WithdrawalScreen/bankTransfer")) << game.MessageText();
    ASSERT_TRUE(Settled(game));
    EXPECT_EQ(game.MessageText(), "");
    const std::string stored = backEnd.Admin({"kyc", player.userId}).output;
    EXPECT_NE(stored.find("bank\t001234567890 SBIN0001234 State Bank of India Pune Camp (Asha Ramachandran)\tPending"),
              std::string::npos)
        << stored;

    ApproveKyc(player);
    ASSERT_TRUE(BackToMainMenu(game, "RedeemAmount/Buttons/back"));
    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/bankTransfer"));
    ASSERT_TRUE(game.WaitForShowing(Redeem + "BanktransferScreen/BankWithdraw")) << game.MessageText();
    const std::string details = Redeem + "BanktransferScreen/Details/";
    EXPECT_EQ(game.TextOf(details + "AccountHolderName/Value"), "Asha Ramachandran");
    EXPECT_EQ(game.TextOf(details + "AccountNo/Value"), "001234567890");
    EXPECT_EQ(game.TextOf(details + "BankName/Value"), "State Bank of India");
    EXPECT_EQ(game.TextOf(details + "IfscCode/Value"), "SBIN0001234");
    game.Type(Redeem + "BanktransferScreen/Amount", "120");
    ASSERT_TRUE(Press(game, Redeem + "BanktransferScreen/BankWithdraw"));
    EXPECT_TRUE(game.WaitForMessage(WithdrawnText)) << game.MessageText();
    EXPECT_EQ(Withdrawals().size(), 1u) << backEnd.Admin({"withdrawals"}).output;
    EXPECT_EQ(BalancesOf(player), (std::vector<std::string>{"0", "180", "0"}));
}

// Two games of one account (the second a copy of the first's installation) withdraw at the same moment
// more than the win wallet holds together: one is paid, the other refused, and the wallet never goes below 0.
TEST_F(MoneyJourneyTest, TwoWithdrawalsSentAtOnceNeverOverdraw) {
    Player first = Registered("Asha");
    Credit(first, "win", "100");
    ASSERT_EQ(first.client->Quit(), 0);
    const std::filesystem::path secondFolder = NewFolder();
    std::filesystem::copy(first.folder, secondFolder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    first.client = std::make_unique<PlayerClient>(backEnd, first.folder);
    auto second = std::make_unique<PlayerClient>(backEnd, secondFolder);
    std::vector<PlayerClient*> games = {first.client.get(), second.get()};
    for (PlayerClient* game : games) {
        ASSERT_TRUE(journey::ReachMainMenu(*game));
        ASSERT_TRUE(game->WaitForText("MainMenu/Header/Balance/Text", "100.00")) << game->MessageText();
        ASSERT_TRUE(OpenFromMenu(*game, "redeem", Redeem + "WithdrawalScreen/Paytm"));
        ASSERT_TRUE(Press(*game, Redeem + "WithdrawalScreen/Paytm"));
        game->Type(Redeem + "PaytmScreen/Amount", "60");
        game->Type(Redeem + "PaytmScreen/Mobile", "9123456780");
        game->Wait(0.6);
    }
    for (PlayerClient* game : games) EXPECT_TRUE(game->Tap(Redeem + "PaytmScreen/PaytmWithdraw"));
    std::vector<std::string> answers;
    for (PlayerClient* game : games) {
        EXPECT_TRUE(game->WaitUntil([&] { return !game->MessageText().empty(); })) << "no answer";
        answers.push_back(game->MessageText());
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers,
              (std::vector<std::string>{WithdrawnText, "You dont have sufficient balance in your win wallet"}));
    EXPECT_EQ(Withdrawals().size(), 1u) << backEnd.Admin({"withdrawals"}).output;
    EXPECT_EQ(BalancesOf(first), (std::vector<std::string>{"0", "40", "0"}));
}

// The history pages, ten rows a page, newest first, hold exactly the account's ledger rows as the operator
// reads them from the ledger itself; another account's money never shows.
TEST_F(MoneyJourneyTest, TheHistoryPagesListExactlyTheLedgerRowsOfTheAccount) {
    Player player = Registered("Asha");
    NewAccount other = FreshAccount("Ravi");
    Player someoneElse{nullptr, other, RegisteredOverHttp(other), {}};
    const char* credits[][2] = {{"main", "10"},  {"win", "20.5"}, {"bonus", "1"},   {"main", "250"},
                                {"win", "3.75"}, {"bonus", "40"}, {"main", "5"},    {"win", "60"},
                                {"main", "7.2"}, {"bonus", "8"},  {"win", "99.99"}, {"main", "12"}};
    for (const auto& credit : credits) {
        Credit(player, credit[0], credit[1]);
        Credit(someoneElse, "main", "1000");
    }
    std::vector<std::vector<std::string>> ledger = Ledger(player);
    ASSERT_EQ(ledger.size(), 12u);
    std::reverse(ledger.begin(), ledger.end());
    auto expectPage = [&](std::size_t first, std::size_t count) {
        std::vector<std::map<std::string, std::string>> rows = RowsOf(*player.client, History + "List/Content");
        ASSERT_EQ(rows.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<std::string>& entry = ledger[first + i];
            EXPECT_EQ(rows[i]["Id"], "Transaction Id : " + entry[0]) << i;
            EXPECT_EQ(rows[i]["Amount"], "Amount : " + entry[4]) << i;
            EXPECT_EQ(rows[i]["Date"], ShownDate(entry[1])) << i;
            EXPECT_EQ(rows[i]["Status"], "Status : Success") << i;
        }
    };

    PlayerClient& game = *player.client;
    ASSERT_TRUE(OpenFromMenu(game, "redeem", Redeem + "WithdrawalScreen/withdralHistory"));
    ASSERT_TRUE(Press(game, Redeem + "WithdrawalScreen/withdralHistory"));
    ASSERT_TRUE(game.WaitUntil([&] { return RowsOf(game, History + "List/Content").size() == 10; }));
    expectPage(0, 10);
    ASSERT_TRUE(Press(game, History + "next_history"));
    ASSERT_TRUE(game.WaitUntil([&] { return RowsOf(game, History + "List/Content").size() == 2; }));
    ASSERT_TRUE(Settled(game));
    expectPage(10, 2);
    ASSERT_TRUE(Press(game, History + "next_history"));
    EXPECT_TRUE(game.WaitForMessage("No record found")) << game.MessageText();
    ASSERT_TRUE(game.PressMessageButton("Ok"));
    expectPage(10, 2);
    ASSERT_TRUE(Press(game, History + "prev_history"));
    ASSERT_TRUE(game.WaitUntil([&] { return RowsOf(game, History + "List/Content").size() == 10; }));
    ASSERT_TRUE(Settled(game));
    expectPage(0, 10);
    ASSERT_TRUE(Press(game, History + "prev_history"));
    EXPECT_TRUE(game.WaitForMessage("You are on front page")) << game.MessageText();
}

// The leaderboard ranks the players by their whole balance, highest first, as the back end holds them.
TEST_F(MoneyJourneyTest, TheLeaderboardListsTheTopPlayersInOrder) {
    Player viewer = Registered("Asha");
    Credit(viewer, "bonus", "20");
    struct Other {
        const char* name;
        const char* wallet;
        const char* amount;
    } others[] = {{"Ravi", "main", "250.5"}, {"Meera", "win", "75"}, {"Kabir", "", ""}, {"Zoya", "bonus", "20.25"}};
    for (const Other& other : others) {
        NewAccount account = FreshAccount(other.name);
        Player player{nullptr, account, RegisteredOverHttp(account), {}};
        if (*other.wallet) Credit(player, other.wallet, other.amount);
    }
    PlayerClient& game = *viewer.client;
    ASSERT_TRUE(OpenFromMenu(game, "leaderboard", "LeaderBoard/Buttons/back"));
    ASSERT_TRUE(game.WaitUntil([&] { return RowsOf(game, "LeaderBoard/List/Content").size() == 5; }))
        << game.MessageText();
    std::vector<std::map<std::string, std::string>> rows = RowsOf(game, "LeaderBoard/List/Content");
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Ravi", "250.5"}, {"2", "Meera", "75"}, {"3", "Zoya", "20.25"}, {"4", "Asha", "20"}, {"5", "Kabir", "0"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{rows[i]["Rank"], rows[i]["Name"], rows[i]["Balance"]}), expected[i]) << i;
    }
}

// The music and effects switches are what the player left them at, also after the game was closed.
TEST_F(MoneyJourneyTest, TheSettingsSwitchesHoldAcrossARestartOfTheGame) {
    auto game = std::make_unique<PlayerClient>(backEnd, NewFolder());
    const std::string switches = "Settings/Card/Switches/";
    auto pictures = [&] {
        return std::vector<std::string>{game->Dump(switches + "music/Switch").value("picture", ""),
                                        game->Dump(switches + "sfx/Switch").value("picture", "")};
    };
    ASSERT_TRUE(journey::ReachMainMenu(*game));
    ASSERT_TRUE(OpenFromMenu(*game, "settings", switches + "music"));
    EXPECT_EQ(pictures(), (std::vector<std::string>{"UI/ToggleOn", "UI/ToggleOn"}));
    ASSERT_TRUE(Press(*game, switches + "music"));
    EXPECT_EQ(pictures(), (std::vector<std::string>{"UI/ToggleOff", "UI/ToggleOn"}));

    const struct {
        const char* press;
        std::vector<std::string> after;
    } steps[] = {{"sfx", {"UI/ToggleOff", "UI/ToggleOff"}}, {"music", {"UI/ToggleOn", "UI/ToggleOff"}}};
    for (const auto& step : steps) {
        game->Restart();
        ASSERT_TRUE(journey::ReachMainMenu(*game));
        ASSERT_TRUE(OpenFromMenu(*game, "settings", switches + "music"));
        std::vector<std::string> before = pictures();
        ASSERT_TRUE(Press(*game, switches + step.press));
        EXPECT_EQ(pictures(), step.after) << "from " << before[0] << " " << before[1];
    }
    game->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*game));
    ASSERT_TRUE(OpenFromMenu(*game, "settings", switches + "music"));
    EXPECT_EQ(pictures(), (std::vector<std::string>{"UI/ToggleOn", "UI/ToggleOff"}));
}

// The game's browser for the payment page: Debian's headless Chromium driven by tests/browser/pay.js, which
// follows the plan the test writes before each deposit and writes down what the page did.
class ChromiumPayer {
public:
    explicit ChromiumPayer(const std::filesystem::path& folder) : folder_(folder) {
        std::ofstream(Program()) << "#!/bin/sh\nexec node '" << QUILLA_BROWSER_DRIVER << "' \"$1\" --plan '"
                                 << (folder_ / "plan.json").string() << "' --result '"
                                 << (folder_ / "result.json").string() << "' >> '" << (folder_ / "log.txt").string()
                                 << "' 2>&1\n";
        std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
    }
    std::filesystem::path Program() const { return folder_ / "browser"; }
    void Plan(const Json& plan) {
        std::filesystem::remove(folder_ / "result.json");
        std::ofstream(folder_ / "plan.json") << platform::WriteJson(plan);
    }
    bool Done() const { return std::filesystem::exists(folder_ / "result.json"); }
    Json Result() const {
        std::ifstream file(folder_ / "result.json");
        std::stringstream text;
        text << file.rdbuf();
        return platform::ParseJson(text.str()).value;
    }
    std::string Log() const {
        std::ifstream file(folder_ / "log.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path folder_;
};

// The deposit as a player makes it: the game opens the payment page in the browser, the player presses Pay
// there and comes back to the wallet, which shows the money once. A form changed in the browser before the
// press (a forged amount) pays only the order's own amount, and the address of a paid order offers no second
// "Pay" (the confirmation sent twice is the deposit journey's case).
TEST_F(MoneyJourneyTest, ThePaymentPageInChromiumPaysTheOrderOnceWhateverItsFormWasMadeToSay) {
    ASSERT_EQ(std::system("command -v chromium >/dev/null && command -v node >/dev/null"), 0)
        << "scripts/install-deps installs chromium and node";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QUILLA_BROWSER_DRIVER).parent_path() / "node_modules"))
        << "scripts/install-deps installs tests/browser's packages";
    ChromiumPayer browser(NewFolder());
    Player player = Registered("Asha", {"--set", "BROWSER=" + browser.Program().string()});
    PlayerClient& game = *player.client;
    Credit(player, "bonus", "12.5");
    ASSERT_TRUE(OpenFromMenu(game, "wallet", Wallet + "Menu/addMoney"));
    EXPECT_EQ(game.TextOf(Wallet + "Menu/MainWallet/Value"), "0");
    EXPECT_EQ(game.TextOf(Wallet + "Menu/Bonus/Value"), "12.5");

    const struct {
        const char* amount;
        Json plan;
        const char* shownAmount;
        const char* balanceAfter;
    } deposits[] = {
        {"50", Json::object(), "Rs 50", "50"},
        {"60", {{"forgeAmount", "5000"}, {"comeBack", true}}, "Rs 60", "110"},
    };
    for (const auto& deposit : deposits) {
        browser.Plan(deposit.plan);
        ASSERT_TRUE(Press(game, Wallet + "Menu/addMoney"));
        game.Type(Wallet + "AddMoney/Amount", deposit.amount);
        ASSERT_TRUE(Press(game, Wallet + "AddMoney/submitAddMoney"));
        ASSERT_TRUE(game.WaitForShowing(Wallet + "WebView/Hint"));
        ASSERT_TRUE(game.WaitUntil([&] { return browser.Done(); }, 90s)) << browser.Log();
        Json result = browser.Result();
        ASSERT_FALSE(result.contains("error")) << result << browser.Log();
        const std::string address = result.value("address", "");
        EXPECT_EQ(address.rfind(backEnd.HttpAddress() + "/quilla/PhpApi/index.php/Paytm/pay_by_paytm/A", 0), 0u)
            << address;
        EXPECT_NE(address.find("/" + player.userId + "/" + deposit.amount + "/false"), std::string::npos) << address;
        EXPECT_NE(result.value("shown", "").find(deposit.shownAmount), std::string::npos) << result;
        const Json answers = result.value("answers", Json::array());
        ASSERT_GE(answers.size(), 1u) << result;
        EXPECT_EQ(answers[0], "Payment successful") << result;
        const Json posted = result.value("posted", Json::array());
        ASSERT_GE(posted.size(), 1u) << result;
        if (deposit.plan.contains("forgeAmount")) {
            for (const Json& form : posted) EXPECT_NE(form.get<std::string>().find("amount=5000"), std::string::npos);
            EXPECT_FALSE(result.value("payOfferedAgain", true)) << result;
            EXPECT_NE(result.value("back", "").find("This order is already paid."), std::string::npos) << result;
        }

        ASSERT_TRUE(Press(game, "Wallet/Buttons/back"));
        ASSERT_TRUE(Settled(game));
        EXPECT_TRUE(game.WaitForText(Wallet + "Menu/MainWallet/Value", deposit.balanceAfter))
            << game.TextOf(Wallet + "Menu/MainWallet/Value");
    }
    std::vector<std::vector<std::string>> ledger = Ledger(player);
    ASSERT_EQ(ledger.size(), 3u) << backEnd.Admin({"ledger", player.userId}).output;
    EXPECT_EQ(ledger[1][4], "50");
    EXPECT_EQ(ledger[2][4], "60");
    EXPECT_EQ(BalancesOf(player), (std::vector<std::string>{"110", "0", "12.5"}));
}

// The match's own settings button opens the same switches over the board of a practice match; back closes
// them alone, and the switch set in the match is the one the main menu shows after a restart.
TEST_F(MoneyJourneyTest, TheMatchsSettingsOpenOverThePracticeBoardAndBackLeavesTheMatch) {
    auto game = std::make_unique<PlayerClient>(backEnd, NewFolder());
    const std::string controls = "InGame/InGameUi/Canvas/Controls/";
    const std::string settings = "InGame/InGameUi/Canvas/Layer1/Settings/";
    ASSERT_TRUE(journey::ReachMainMenu(*game));
    ASSERT_TRUE(Press(*game, "MainMenu/Buttons/offline"));
    ASSERT_TRUE(game->WaitForShowing("ColorSelection/ColorSelection/continue")) << game->MessageText();
    ASSERT_TRUE(Press(*game, "ColorSelection/ColorSelection/continue"));
    ASSERT_TRUE(game->WaitForShowing("ColorSelection/PlayerSelection/Play"));
    ASSERT_TRUE(Press(*game, "ColorSelection/PlayerSelection/Play"));
    ASSERT_TRUE(game->WaitForShowing(controls + "settings", 30s)) << game->MessageText();

    ASSERT_TRUE(Press(*game, controls + "settings"));
    ASSERT_TRUE(game->WaitForShowing(settings + "Card/Switches/music"));
    EXPECT_EQ(game->Dump(settings + "Card/Switches/music/Switch").value("picture", ""), "UI/ToggleOn");
    ASSERT_TRUE(Press(*game, settings + "Card/Switches/music"));
    EXPECT_EQ(game->Dump(settings + "Card/Switches/music/Switch").value("picture", ""), "UI/ToggleOff");
    ASSERT_TRUE(Press(*game, settings + "Card/back"));
    EXPECT_TRUE(game->WaitUntil([&] { return !game->Showing(settings + "Card"); }));
    EXPECT_TRUE(game->Showing("InGame/Board"));
    EXPECT_TRUE(game->Showing(controls + "settings"));
    EXPECT_FALSE(game->Showing("MainMenu")) << "the match goes on";

    game->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*game));
    ASSERT_TRUE(OpenFromMenu(*game, "settings", "Settings/Card/Switches/music"));
    EXPECT_EQ(game->Dump("Settings/Card/Switches/music/Switch").value("picture", ""), "UI/ToggleOff");
}

}  // namespace
