/*
 * Drives the profile menu and the profile screen against a back end whose answers the tests set by
 * path. A test sets the answers, opens a screen, types and presses, then compares the toast or
 * message, the request bodies and the player's data in memory and in the preferences. Input
 * refused on the spot shows a toast and sends nothing, while the back end's replies come up on the
 * message screen. Answers have to be set before the press that asks for them, and Run(0.6) waits
 * out the button lock that would swallow a press made too soon.
 */
#include "ProfileScreenFixture.h"
#include "platform/Image.h"
#include "platform/ToastOverlay.h"
#include "screens/BackKeyListener.h"
#include "wallet/PlayerProfileMenuHandller.h"

namespace {

using platform::Json;

// The profile menu and the profile screen it leads to.
class ProfileMenuTest : public ProfileScreenFixture {
protected:
    // The reference belongs to the screen now open. Once a press has led to another screen, call
    // this again instead of using the old one.
    platform::Node& OpenMenu() {
        OpenMenuScreen(MainMenuScreens::PlayerProfileMenu);
        Run(0.6);  // the opening's button lock
        return *Screen(MainMenuScreens::PlayerProfileMenu);
    }
    platform::Node& OpenProfile() {
        OpenMenuScreen(MainMenuScreens::Profile);
        Run(0.6);
        return *Screen(MainMenuScreens::Profile);
    }
    std::string Toast() { return platform::ToastOverlay::CurrentText(*engine); }
};

TEST_F(ProfileMenuTest, EachButtonOpensItsScreenAndASecondPressInTheLockDoesNothing) {
    platform::Node& menu = OpenMenu();
    EXPECT_EQ(TextAt(menu, "Player/Name"), "Asha");
    Screenshot("profile-menu");
    Press(menu, "ChangePassword");
    // Pressed with no time in between, so it falls into the lock started by the first press: one
    // log line and no logout question.
    Press(menu, "Logout");
    EXPECT_EQ(LogLines("Button is lock"), 1);
    EXPECT_EQ(MessageShown(), "") << "the press in the lock is ignored";

    struct Case {
        const char* button;
        MainMenuScreens screen;
    } cases[] = {
        {"Profile", MainMenuScreens::Profile},
        {"Kyc", MainMenuScreens::KYC},
        {"Transactions", MainMenuScreens::TransactionHistory},
    };
    // Set before the loop so that the KYC case has an answer waiting when its turn comes.
    backEnd.Answer("/Kyc/getKyc", Json{{"success", 0}, {"msg", "none"}});
    for (const Case& c : cases) {
        // The menu is opened afresh for each case, since the press before it has led away to
        // another screen.
        Press(OpenMenu(), c.button);
        EXPECT_TRUE(RunUntil([&] { return Screen(c.screen) != nullptr; })) << c.button;
        // Takes down a message the opened screen may have brought up, so that it does not stand
        // over the next case.
        Menu().DestroyScreen(MainMenuScreens::Message);
    }
}

TEST_F(ProfileMenuTest, SupportOpensTheChatOfTheFirstSupportNumberAndAnyOtherAnswerOpensNothing) {
    struct Case {
        std::optional<Json> answer;  // none: the back end knows no such path
        const char* message;
        // Addresses opened in total so far, not by this case alone. It stays 0 until the last row,
        // the only one with both a true status and a number.
        std::size_t opened;
    } cases[] = {
        {Json{{"status", false}, {"result", Json::array({Json{{"phone", "9000000005"}}})}}, "", 0},
        {Json{{"status", true}, {"result", Json::array()}}, "", 0},
        {std::nullopt, "HTTP/1.1 404 Not Found", 0},
        {Json{{"status", true},
              {"result", Json::array({Json{{"phone", "9000000002"}, {"supportmobile", "9000000003"}}})}},
         "", 1},
    };
    platform::Node& menu = OpenMenu();
    std::size_t asked = 0;
    for (const Case& c : cases) {
        // Drops the answer of the case before; otherwise the row without an answer would get the
        // old one instead of a 404.
        backEnd.Forget("/getsupportmobile");
        if (c.answer) backEnd.Answer("/getsupportmobile", *c.answer);
        Run(0.6);
        Press(menu, "Support");
        EXPECT_FALSE(IsLoading()) << "the support numbers come without the loading screen";
        // The count covers the whole test, so it rises with each case: the first waits for answer
        // 1, the last for answer 4.
        ASSERT_TRUE(RunUntilAnswered("/getsupportmobile", ++asked));
        EXPECT_EQ(MessageShown(), c.message);
        Menu().DestroyScreen(MainMenuScreens::Message);
        EXPECT_EQ(OpenedAddresses(c.opened).size(), c.opened) << (c.answer ? c.answer->dump() : "no answer");
    }
    // The last row holds two different numbers, which shows that phone is used and supportmobile
    // is not. The link gets 91 in front of it, while SupportPhone() keeps the number as it came.
    EXPECT_EQ(OpenedAddresses(1), (std::vector<std::string>{GameConstant::CHAT_LINK_PREFIX + "919000000002"}));
    EXPECT_EQ(menu.GetComponent<PlayerProfileMenuHandller>()->SupportPhone(), "9000000002");
}

TEST_F(ProfileMenuTest, PasswordChangeIsCheckedWithToastsAndTheAcceptedPasswordIsKept) {
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        const char* toast;
    } refused[] = {
        {"short", "secret-two", "secret-two", "Old password must contains atleast 3 characters"},
        {"secret-one", "short", "short", "New password must contains atleast 3 characters"},
        {"secret-one", "secret-two", "secret-2wo", "Old and new password does not matched."},
    };
    platform::Node& menu = OpenMenu();
    Press(menu, "ChangePassword");
    EXPECT_TRUE(IsShown(menu, "ChangePasswordPopUp"));
    Screenshot("profile-menu-password");
    for (const Case& c : refused) {
        Run(0.6);
        Type(menu, "ChangePasswordPopUp/Panel/OldPassword", c.oldPassword);
        Type(menu, "ChangePasswordPopUp/Panel/NewPassword", c.newPassword);
        Type(menu, "ChangePasswordPopUp/Panel/ConfirmPassword", c.confirm);
        Press(menu, "ChangePasswordPopUp/Panel/Submit");
        EXPECT_EQ(Toast(), c.toast);
        EXPECT_FALSE(IsLoading());
    }
    // None of the refused rows may have reached the back end.
    EXPECT_EQ(backEnd.Bodies("/changePassword").size(), 0u);

    backEnd.Answer("/changePassword", Json{{"status", false}, {"success", 0}, {"message", "Old password is wrong"}});
    Run(0.6);
    // The last refused row left secret-one and secret-two in the other two fields, so correcting
    // the repeated password is enough to make the form valid.
    Type(menu, "ChangePasswordPopUp/Panel/ConfirmPassword", "secret-two");
    Press(menu, "ChangePasswordPopUp/Panel/Submit");
    ASSERT_TRUE(RunUntilAnswered("/changePassword"));
    EXPECT_EQ(backEnd.Bodies("/changePassword").at(0), (Json{{"userId", "42"},
                                                             {"oldPassword", "secret-one"},
                                                             {"newPassword", "secret-two"},
                                                             {"confirmPassword", "secret-two"}}));
    EXPECT_EQ(MessageShown(), "Old password is wrong");
    EXPECT_TRUE(IsShown(menu, "ChangePasswordPopUp"));
    // A refusal by the back end keeps the pop-up open and leaves the known password alone. Storing
    // the new one before the answer would break the next login.
    EXPECT_EQ(game->GetPlayerPersonalDetails().password, "secret-one");
    AnswerMessage("ok");

    backEnd.Answer("/changePassword", Json{{"status", true}, {"success", 1}, {"message", "Password changed"}});
    Run(0.6);
    // The fields still hold their values after the refusal, so pressing Submit again sends the
    // same change.
    Press(menu, "ChangePasswordPopUp/Panel/Submit");
    // The second answer on this path; waiting without the 2 could be satisfied by the refusal
    // above.
    ASSERT_TRUE(RunUntilAnswered("/changePassword", 2));
    EXPECT_EQ(MessageShown(), "Password changed");
    EXPECT_FALSE(IsShown(menu, "ChangePasswordPopUp"));
    EXPECT_EQ(game->GetPlayerPersonalDetails().password, "secret-two");
    // The running game and the preferences hold the password separately, so both have to be
    // updated.
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, "secret-two")
        << "the next start logs in with the new password";
}

TEST_F(ProfileMenuTest, ASocialPlayerHasNoPasswordToChange) {
    // Changed in the game's live record before the menu opens, so the menu meets a player who did
    // not log in with a password.
    game->GetPlayerPersonalDetails().loginType = LoginType::facebook;
    platform::Node& menu = OpenMenu();
    Press(menu, "ChangePassword");
    EXPECT_EQ(MessageShown(), "You have login with social platform you cannot change your password");
    EXPECT_FALSE(IsShown(menu, "ChangePasswordPopUp"));
}

TEST_F(ProfileMenuTest, BackClosesThePasswordPopUpFirstThenLeavesForTheMainMenu) {
    platform::Node& menu = OpenMenu();
    Press(menu, "ChangePassword");
    auto* listener = menu.GetComponent<PlayerProfileMenuHandller>();
    ASSERT_NE(listener, nullptr);
    // Stands in for the back key by calling the listener directly through its BackKeyListener
    // base. With the pop-up open this closes only the pop-up.
    static_cast<BackKeyListener*>(listener)->OnClickOnBackKey();
    EXPECT_FALSE(IsShown(menu, "ChangePasswordPopUp"));
    EXPECT_NE(Screen(MainMenuScreens::PlayerProfileMenu), nullptr) << "the menu stays";
    Run(0.6);
    // With the pop-up gone, going back now leaves the menu itself.
    Press(menu, "Header/Back");
    EXPECT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::MainMenu) != nullptr; }));
}

TEST_F(ProfileMenuTest, LogOutAsksAndThenForgetsTheAccount) {
    platform::Node& menu = OpenMenu();
    Press(menu, "Logout");
    EXPECT_EQ(MessageShown(), "Are you sure you want to logout?");
    AnswerMessage("no");
    // Answering no must leave the account untouched; the question alone clears nothing.
    EXPECT_EQ(game->GetPlayerPersonalDetails().userId, "42");
    Run(0.6);
    backEnd.Answer("/logout", Json{{"status", true}});
    Press(menu, "Logout");
    AnswerMessage("yes");
    // Checked without waiting for the /logout answer, so forgetting the account must not hang on
    // the back end's reply.
    EXPECT_EQ(game->GetPlayerPersonalDetails().userId, "");
    // The stored record still exists after logging out, with its password emptied.
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, "");
    EXPECT_FALSE(web->HasSession());
    EXPECT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::MainMenu) != nullptr; }));
}

TEST_F(ProfileMenuTest, TheProfileScreenShowsTheAccountItsLevelAndItsMoney) {
    // These are references to the game's own data, filled in before OpenProfile() so that the
    // screen finds the values when it opens.
    PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
    // Amounts are kept as text and shown with two decimals: 150.5 becomes 150.50 and 000 becomes
    // 0.00.
    player.coins = "150.5";
    player.bonus = "000";
    PlayerProgressData& progress = game->GetPlayerProgressData();
    progress.Counter(GameMode::ONLINE, MatchCounters::ClassicWin) = 3;
    progress.Counter(GameMode::ONLINE, MatchCounters::QuickLose) = 1;
    // Offline wins are left out of the win count, which stays 3, yet they do add to the level
    // points below.
    progress.Counter(GameMode::OFFLINE, MatchCounters::ClassicWin) = 9;
    platform::Node& profile = OpenProfile();
    auto field = [&](const char* name) {
        return profile.Find(std::string("Fields/") + name)->GetComponent<platform::InputField>()->GetText();
    };
    EXPECT_EQ(field("UserName"), "Asha");
    EXPECT_EQ(field("EmailId"), "asha@example.com");
    EXPECT_EQ(field("MobileNo"), "9000000001");
    EXPECT_EQ(TextAt(profile, "Stats/Wins/Value"), "3") << "practice wins do not count";
    EXPECT_EQ(TextAt(profile, "Stats/Losses/Value"), "1");
    EXPECT_EQ(TextAt(profile, "Stats/Coins/Value"), "150.50");
    EXPECT_EQ(TextAt(profile, "Stats/Bonus/Value"), "0.00");
    EXPECT_EQ(TextAt(profile, "Level/Text"), "1");
    // Gives the bar time to fill before it is read; it should then stand at 22 / 25 = 0.88.
    Run(1.1);
    // 3 classic online wins (15), a quick online loss (3) and 9 practice wins (4): 22 of 25 points.
    EXPECT_NEAR(profile.Find("Level/Bar")->GetComponent<platform::Image>()->FillAmount(), 22.0 / 25, 1e-5);
    Screenshot("profile-screen");
}

TEST_F(ProfileMenuTest, AProfileUpdateIsCheckedWithToastsAndTheAcceptedOneIsStored) {
    struct Case {
        const char* name;
        const char* email;
        const char* mobile;
        const char* toast;
    } refused[] = {
        {"", "asha@example.com", "9000000001", "Please enter valid username"},
        {"Asha", "asha.example.com", "9000000001", "Please enter valid emailId"},
        {"Asha", "asha@example.com", "900000000", "Please enter valid mobile number"},
    };
    platform::Node& profile = OpenProfile();
    for (const Case& c : refused) {
        Type(profile, "Fields/UserName", c.name);
        Type(profile, "Fields/EmailId", c.email);
        Type(profile, "Fields/MobileNo", c.mobile);
        Press(profile, "Update");
        EXPECT_EQ(Toast(), c.toast);
        Run(0.6);
    }
    EXPECT_EQ(backEnd.Bodies("/updateProfile").size(), 0u);

    Press(profile, "Avatar/ChangePhoto");
    EXPECT_TRUE(IsShown(profile, "AvatarsPopUp"));
    Run(0.6);
    Press(profile, "AvatarsPopUp/Panel/Avatars/avatar7");
    EXPECT_FALSE(IsShown(profile, "AvatarsPopUp"));
    platform::PictureRef avatar = engine->GetAssets().FindPicture("user_icon/avatar7");
    EXPECT_EQ(profile.Find("Avatar/Picture")->GetComponent<platform::Image>()->GetPicture(), avatar);
    // Only the bare name is stored, without the user_icon/ folder used to find the picture. The
    // choice takes effect at once, before Update is pressed.
    EXPECT_EQ(game->GetPlayerProgressData().profilePicture, "avatar7");
    EXPECT_EQ(GlobalGameManager::userProfileSprite, avatar);

    backEnd.Answer("/updateProfile", Json{{"status", true}, {"success", 1}, {"message", "Profile updated"}});
    // An accepted update is followed by a second request that uploads the progress, so its answer
    // has to be ready as well.
    backEnd.Answer("/updateplayerProgress", Json{{"status", true}, {"success", 1}});
    Type(profile, "Fields/UserName", "Ashwini Rao");
    // The last refused row left nine digits in this field, so it has to be typed again; the email
    // from that row is valid and stays.
    Type(profile, "Fields/MobileNo", "9000000001");
    Press(profile, "Update");
    ASSERT_TRUE(RunUntilAnswered("/updateProfile"));
    // The body carries the country as well, although no field for it was filled in here.
    EXPECT_EQ(backEnd.Bodies("/updateProfile").at(0), (Json{{"userId", "42"},
                                                            {"name", "Ashwini Rao"},
                                                            {"email", "asha@example.com"},
                                                            {"mobile", "9000000001"},
                                                            {"country_name", "India"}}));
    EXPECT_EQ(MessageShown(), "Profile updated");
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->userName, "Ashwini Rao");
    ASSERT_TRUE(RunUntilAnswered("/updateplayerProgress"));
    Json upload = backEnd.Bodies("/updateplayerProgress").back();
    // playerProgress travels as JSON text inside the JSON body, so it has to be parsed a second
    // time before the chosen avatar can be read.
    EXPECT_EQ(platform::ParseJson(upload["playerProgress"].get<std::string>()).value["profilePicture"], "avatar7");
}

}  // namespace
