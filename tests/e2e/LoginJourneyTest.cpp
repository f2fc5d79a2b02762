#include "BackEnd.h"
#include "PlayerClient.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <unistd.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

const std::string RegistrationCard = "Registration/SubScreens/Registration/";
const std::string LoginCard = "Registration/SubScreens/Login/";
const std::string OtpCard = "Registration/SubScreens/OTP_Verification/";

// A new player's game in the window against a real back end: each test starts its own server on free
// loopback ports with a temporary database, and its players in their own data folders.
class LoginJourneyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backEnd.Started()) << backEnd.Log(); }

    std::unique_ptr<PlayerClient> NewPlayer() {
        folders.push_back(std::make_unique<server::testing::TemporaryFolder>());
        return std::make_unique<PlayerClient>(backEnd, folders.back()->Path());
    }

    // A fresh account's details: every test's numbers differ, so the server's throttles never meet.
    NewAccount FreshAccount(const std::string& name = "Asha") {
        static std::atomic<int> next{0};
        NewAccount account;
        account.userName = name;
        account.mobile = "98" + std::to_string(10000000 + (getpid() % 5000) * 100 + next++);
        account.email = "player" + account.mobile + "@example.com";
        return account;
    }

    // How many requests of that path the server has answered.
    int Requests(const std::string& path) { return backEnd.Answered(path); }

    BackEnd backEnd;
    std::vector<std::unique_ptr<server::testing::TemporaryFolder>> folders;
};

TEST_F(LoginJourneyTest, NewPlayerRegistersConfirmsHisNumberAndIsLoggedInAgainAfterARestart) {
    auto player = NewPlayer();
    NewAccount account = FreshAccount("Renée");
    ASSERT_EQ(journey::RegisterAndLogIn(*player, backEnd, account), "");
    EXPECT_EQ(player->TextOf("MainMenu/Header/Balance/Text"), "0.00");
    std::string userId = journey::UserIdOf(backEnd, account.mobile);
    ASSERT_FALSE(userId.empty());
    EXPECT_NE(backEnd.Admin({"users"}).output.find("\tRenée\t"), std::string::npos) << "the name is stored intact";

    // Money credited while the game is closed shows after the restart: the stored account logged in again.
    ASSERT_EQ(backEnd.Admin({"credit", userId, "bonus", "25"}).exitCode, 0);
    player->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    EXPECT_TRUE(player->WaitForText("MainMenu/Header/Balance/Text", "25.00"));
    EXPECT_EQ(player->TextOf("MainMenu/Header/UserName"), "Renée");
    EXPECT_FALSE(player->Showing("Registration"));
    EXPECT_EQ(player->MessageText(), "");
}

// Every refusal on the way in, with its exact text and the screen it leaves the player on.
TEST_F(LoginJourneyTest, RefusedLoginsShowTheirTextAndLeaveThePlayerWhereHeCanGoOn) {
    auto first = NewPlayer();
    NewAccount account = FreshAccount();
    ASSERT_EQ(journey::RegisterAndLogIn(*first, backEnd, account), "");
    std::string userId = journey::UserIdOf(backEnd, account.mobile);

    auto second = NewPlayer();
    ASSERT_TRUE(journey::ReachMainMenu(*second));
    ASSERT_TRUE(journey::OpenLogin(*second));
    journey::SubmitLogin(*second, account.mobile, "not-the-password");
    EXPECT_TRUE(second->WaitForMessage("Incorrect email or password"));
    ASSERT_TRUE(second->PressMessageButton("Ok"));
    EXPECT_TRUE(second->Showing(LoginCard + "Bg/Mobile")) << "a wrong password leaves the login open";

    // The right password on another device: the account is in use there, and moves on "Yes".
    second->Wait(0.6);
    journey::SubmitLogin(*second, account.mobile, account.password);
    ASSERT_TRUE(second->WaitForMessage(
        "This account is already used on another device do you want to close other device session and continue "
        "with this device?"));
    ASSERT_TRUE(second->PressMessageButton("Yes"));
    EXPECT_TRUE(second->WaitForText("MainMenu/Header/UserName", account.userName));

    // The first device now finds its account elsewhere at start-up.
    first->Restart();
    EXPECT_TRUE(first->WaitForMessage(
        "This account is already used on another device do you want to close other device session and continue "
        "with this device?"));
    ASSERT_TRUE(first->PressMessageButton("No"));
    EXPECT_TRUE(first->WaitForShowing("MainMenu/Buttons/online"));

    // Blocked by the operator: the start-up login says so, with the way to reach us.
    ASSERT_EQ(backEnd.Admin({"block", userId, "fraud"}).exitCode, 0);
    second->Restart();
    EXPECT_TRUE(second->WaitForMessage("User is blocked by admin Please contact us to unblock your account"));
    EXPECT_EQ(second->TextOf("Message/Panel/Single/Ok/Label"), "Contact Us");
    ASSERT_TRUE(second->PressMessageButton("Ok"));
    EXPECT_TRUE(second->WaitUntil([&] { return second->Process().Wait(50ms).has_value(); }, 10s))
        << "Contact Us opens the portal and quits";
}

TEST_F(LoginJourneyTest, AnUnconfirmedNumberLeadsToItsOtpAndAForgottenPasswordIsReplaced) {
    auto player = NewPlayer();
    NewAccount account = FreshAccount();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    ASSERT_TRUE(journey::OpenRegistration(*player));
    journey::SubmitRegistration(*player, account);
    ASSERT_TRUE(player->WaitForShowing(OtpCard + "Otp"));
    player->Restart();  // gone before the OTP came

    ASSERT_TRUE(journey::ReachMainMenu(*player));
    ASSERT_TRUE(journey::OpenLogin(*player));
    journey::SubmitLogin(*player, account.mobile, account.password);
    ASSERT_TRUE(player->WaitForShowing(OtpCard + "Otp")) << "User Not Verified opens the OTP sub-screen";
    ASSERT_TRUE(journey::ConfirmOtp(*player, backEnd, account.mobile));
    ASSERT_TRUE(player->WaitForText("MainMenu/Header/UserName", account.userName));

    auto other = NewPlayer();
    ASSERT_TRUE(journey::ReachMainMenu(*other));
    ASSERT_TRUE(journey::OpenLogin(*other));
    other->Wait(0.6);
    ASSERT_TRUE(other->Tap(LoginCard + "ForgotPassword"));
    const std::string forgot = "Registration/SubScreens/ForgotPassword/";
    ASSERT_TRUE(other->WaitForShowing(forgot + "Emailid"));
    other->Type(forgot + "Emailid", account.mobile);
    other->Wait(0.6);
    ASSERT_TRUE(other->Tap(forgot + "Submit"));
    ASSERT_TRUE(other->WaitForMessage("Password is sent on your mobile number."));
    EXPECT_TRUE(other->WaitForShowing(LoginCard + "Bg/Mobile", 5s)) << "the login comes back for the new password";
    std::string issued = backEnd.TemporaryPasswordSentTo(account.mobile);
    ASSERT_FALSE(issued.empty());
    ASSERT_TRUE(other->PressMessageButton("Ok"));
    other->Wait(0.6);
    journey::SubmitLogin(*other, account.mobile, issued);
    ASSERT_TRUE(other->WaitForMessage(
        "This account is already used on another device do you want to close other device session and continue "
        "with this device?"));
    ASSERT_TRUE(other->PressMessageButton("Yes"));
    EXPECT_TRUE(other->WaitForText("MainMenu/Header/UserName", account.userName));
}

TEST_F(LoginJourneyTest, AVersionMismatchAndMaintenanceStopTheGameWithTheirMessages) {
    ASSERT_EQ(backEnd.Admin({"version", "9.9.9"}).exitCode, 0);
    auto player = NewPlayer();
    ASSERT_TRUE(player->WaitForMessage("Please update your application"));
    EXPECT_EQ(player->TextOf("Message/Panel/Dual/Yes/Label"), "Update");
    EXPECT_EQ(player->TextOf("Message/Panel/Dual/No/Label"), "Close");
    ASSERT_TRUE(player->PressMessageButton("No"));
    EXPECT_TRUE(player->WaitUntil([&] { return player->Process().Wait(50ms).has_value(); }, 10s))
        << "Close quits a second later";

    ASSERT_EQ(backEnd.Admin({"version", GAME_VERSION_TEXT}).exitCode, 0);
    ASSERT_EQ(backEnd.Admin({"maintenance", "on", "Back at six"}).exitCode, 0);
    auto later = NewPlayer();
    ASSERT_TRUE(later->WaitForMessage("Back at six", 10s));
    ASSERT_TRUE(later->PressMessageButton("Ok"));
    EXPECT_TRUE(later->WaitUntil([&] { return later->Process().Wait(50ms).has_value(); }, 10s));
}

// Facebook through the platform's identity provider: the first sign-in finds no account ("Data not found"),
// asks for the number, registers a Facebook account and confirms it by OTP. The next start logs in with the
// stored sign-in's assertion and the session the login left (once the assertion is past its 10 minutes the
// server takes it with that session only, which its own tests check with their clock moved); another
// device signs in through the provider again and takes the account over. A bare social id is never
// enough.
TEST_F(LoginJourneyTest, FacebookFirstLoginRegistersAndLaterStartsAndDevicesLogInThroughTheProvider) {
    const std::string signIn = "FacebookSignIn/Panel/";
    auto signInWithFacebook = [&](PlayerClient& player) {
        EXPECT_TRUE(journey::OpenLogin(player));
        player.Wait(0.6);
        EXPECT_TRUE(player.WaitUntil([&] { return player.Tap(LoginCard + "Facebook"); }, 5s));
        EXPECT_TRUE(player.WaitForShowing(signIn + "Name"));
        player.Type(signIn + "Name", "Meera");
        player.Type(signIn + "Email", "meera.fb@example.com");
        EXPECT_TRUE(player.Tap(signIn + "Continue"));
    };
    auto first = NewPlayer();
    std::filesystem::path firstFolder = folders.back()->Path();
    ASSERT_TRUE(journey::ReachMainMenu(*first));
    signInWithFacebook(*first);
    const std::string enterMobile = "Registration/SubScreens/EnterMobileScreen/";
    ASSERT_TRUE(first->WaitForShowing(enterMobile + "Mobile")) << "no account yet: the number is asked for";
    EXPECT_FALSE(first->Showing("FacebookSignIn"));
    const std::string mobile = FreshAccount().mobile;
    first->Type(enterMobile + "Mobile", mobile);
    first->Wait(0.6);
    ASSERT_TRUE(first->Tap(enterMobile + "Submit"));
    ASSERT_TRUE(journey::ConfirmOtp(*first, backEnd, mobile));
    ASSERT_TRUE(first->WaitForText("MainMenu/Header/UserName", "Meera")) << first->MessageText();
    EXPECT_EQ(first->TextOf("MainMenu/Header/Balance/Text"), "0.00");
    std::string users = backEnd.Admin({"users"}).output;
    EXPECT_NE(users.find("\tMeera\t" + mobile), std::string::npos) << users;

    // A later start signs in with the stored assertion and session. Anything else in the assertion's place
    // would be a wrong password, which no session makes right.
    first->Quit();
    first = std::make_unique<PlayerClient>(backEnd, firstFolder);
    ASSERT_TRUE(journey::ReachMainMenu(*first));
    EXPECT_TRUE(first->WaitForText("MainMenu/Header/UserName", "Meera"));
    EXPECT_FALSE(first->WaitUntil([&] { return !first->MessageText().empty() || first->Showing("Registration"); }, 2s))
        << first->MessageText();

    // Another device: the provider signs him in again, and the account moves there on "Yes".
    auto second = NewPlayer();
    ASSERT_TRUE(journey::ReachMainMenu(*second));
    signInWithFacebook(*second);
    ASSERT_TRUE(second->WaitForMessage(
        "This account is already used on another device do you want to close other device session and continue "
        "with this device?"));
    ASSERT_TRUE(second->PressMessageButton("Yes"));
    EXPECT_TRUE(second->WaitForText("MainMenu/Header/UserName", "Meera"));

    // The social id alone, as password and as the id, opens nothing.
    httplib::Client api("127.0.0.1", backEnd.HttpPort());
    platform::JsonResult identity =
        platform::ParseJson(api.Get("/dev/identity?name=Meera&email=meera.fb%40example.com")->body);
    ASSERT_TRUE(identity.ok());
    std::string id = identity.value["result"]["id"].get<std::string>();
    for (const std::string& password : {id, std::string()}) {
        platform::Json body{{"email", id}, {"password", password}, {"LoginType", "facebook"}, {"deviceId", "x"}};
        httplib::Result answer = api.Post("/api/login", platform::WriteJson(body), "application/json");
        ASSERT_TRUE(answer);
        platform::JsonResult refused = platform::ParseJson(answer->body);
        ASSERT_TRUE(refused.ok()) << answer->body;
        EXPECT_NE(refused.value.value("status", true), true) << answer->body;
        EXPECT_NE(answer->body.find("Incorrect email or password"), std::string::npos) << answer->body;
    }
}

// Every registration field with a bad value gets its validator's text, and nothing goes to the back end.
TEST_F(LoginJourneyTest, BadInputIsRefusedOnTheScreenAndNothingIsSent) {
    auto player = NewPlayer();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    ASSERT_TRUE(journey::OpenRegistration(*player));
    NewAccount good = FreshAccount();
    struct Case {
        const char* what;
        NewAccount account;
        bool acceptTerms;
        const char* message;
    };
    auto with = [&](auto change) {
        NewAccount account = good;
        change(account);
        return account;
    };
    const Case cases[] = {
        {"a space in the name", with([](NewAccount& a) { a.userName = "Asha K"; }), true, "Please enter user name"},
        {"no name", with([](NewAccount& a) { a.userName = ""; }), true, "Please enter user name"},
        {"a short domain", with([](NewAccount& a) { a.email = "asha@ex.in"; }), true,
         "Please enter valid email address"},
        {"a hyphen in the address", with([](NewAccount& a) { a.email = "asha-k@example.com"; }), true,
         "Please enter valid email address"},
        {"nine digits", with([](NewAccount& a) { a.mobile = "987654321"; }), true,
         "Mobile no should contains 10 numbers"},
        {"seven characters of password", with([](NewAccount& a) { a.password = "abcdefg"; }), true,
         "Password must contains atleast 3 characters"},
        {"the terms not accepted", good, false, "Please accept terms & condtions to continue"},
    };
    int signUps = Requests("/api/signUp");
    for (const Case& c : cases) {
        journey::SubmitRegistration(*player, c.account, c.acceptTerms);
        EXPECT_TRUE(player->WaitForMessage(c.message, 5s)) << c.what << ": " << player->MessageText();
        ASSERT_TRUE(player->PressMessageButton("Ok")) << c.what;
        player->Wait(0.6);
    }
    EXPECT_EQ(Requests("/api/signUp"), signUps);
    EXPECT_TRUE(player->Showing(RegistrationCard + "Bg/UserName"));

    // A name longer than the back end keeps is refused whole, never cut.
    NewAccount longName = with([](NewAccount& a) { a.userName = std::string(60, 'A'); });
    journey::SubmitRegistration(*player, longName);
    EXPECT_TRUE(player->WaitForMessage("Please enter user name"));
    EXPECT_EQ(player->InputOf(RegistrationCard + "Bg/UserName"), std::string(60, 'A'));
    EXPECT_TRUE(journey::UserIdOf(backEnd, longName.mobile).empty());
}

TEST_F(LoginJourneyTest, ABackEndGoneMidLoginGivesTheTransportsTextAndTheGameStaysUsable) {
    auto player = NewPlayer();
    NewAccount account = FreshAccount();
    ASSERT_EQ(journey::RegisterAndLogIn(*player, backEnd, account), "");
    player->Quit();
    backEnd.Stop();
    auto again = std::make_unique<PlayerClient>(backEnd, folders.back()->Path());
    ASSERT_TRUE(again->WaitUntil([&] { return !again->MessageText().empty(); }, 30s));
    std::string shown = again->MessageText();
    EXPECT_NE(shown.find("onnect"), std::string::npos) << shown;
    ASSERT_TRUE(again->PressMessageButton("Ok"));
    ASSERT_TRUE(journey::ReachMainMenu(*again));
    EXPECT_EQ(again->TextOf("MainMenu/Header/UserName"), account.userName) << "the stored account stays";
    ASSERT_TRUE(again->Tap("MainMenu/Buttons/howtoplay"));
    EXPECT_TRUE(again->WaitForShowing("HowToPlay/Header/Title"));
}

}  // namespace
