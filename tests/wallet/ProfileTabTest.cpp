/*
 * Exercises the tabbed profile screen through its buttons and fields, then compares what the
 * player sees with the requests the loopback back end recorded, the details held in memory and the
 * record on disk. Tests enter through OpenProfileTab, which opens the menu if needed, lets the KYC
 * request finish and selects the profile tab. An answer has to be scripted before the press that
 * sends its request, since a path without one gets a 404. Recorded requests add up over a whole
 * test, so waits for a later request to the same path name the running total and not one.
 */
#include "ProfileScreenFixture.h"
#include "platform/Image.h"
#include "wallet/ProfileManager.h"

namespace {

using platform::Json;

// Builds an accepted KYC reply in which the listed members are present but blank, so the screen
// gets the full shape of a reply with no document or bank details in it. A test that needs other
// details can script the path again, because a later answer replaces the earlier one.
Json NoKyc() {
    Json data = Json::object();
    for (const char* member :
         {"kyc_status", "adharCard_no", "panCard_no", "adharFron_img", "adharBack_img", "pan_img", "bank_name", "accno",
          "ifsc", "bank_city", "acc_holderName", "is_mobileVerified", "is_aadharVerified", "is_panVerified",
          "is_bankVerified", "aadharRejectionReason", "panRejectionReason", "bankRejectionReason"})
        data[member] = "";
    return {{"success", 1}, {"msg", "Success"}, {"data", data}};
}

// The tabbed profile screen on its profile tab.
class ProfileTabTest : public ProfileScreenFixture {
protected:
    // The base set-up has to come first: it starts the web services and logs the player in. The
    // KYC answer then stands ready before a test can open the screen that asks for it.
    void SetUp() override {
        ProfileScreenFixture::SetUp();
        backEnd.Answer("/Kyc/getKyc", NoKyc());
    }
    // Can be called again after CloseScreen, as the password test does for its cases; the main
    // menu is loaded just the first time. The returned node belongs to the screen now open, so a
    // reference kept from before CloseScreen must not be used again.
    platform::Node& OpenProfileTab() {
        if (!MainMenuController::instance) OpenMenuScreen(MainMenuScreens::MainMenu);
        Menu().ShowScreen(MainMenuScreens::KYC);
        EXPECT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::KYC) != nullptr; }));
        // The count asked for is the number of requests already in, so the first wait passes at
        // once. What matters is the second half of RunUntilAnswered, which runs frames until no
        // request is in flight, so a late KYC answer can't change the screen under the test.
        EXPECT_TRUE(RunUntilAnswered("/Kyc/getKyc", backEnd.Bodies("/Kyc/getKyc").size()));
        Press("Tabs/Profile");
        EXPECT_EQ(ProfileManager::instance->CurrentScreen(), ProfileScreens::Profile);
        return Screen();
    }
    // Removes a message still open from the last case before going back to the main menu, then
    // waits until the KYC screen is really gone. Without that wait the next OpenProfileTab could
    // find the old screen and take it for the new one.
    void CloseScreen() {
        Menu().DestroyScreen(MainMenuScreens::Message);
        Menu().ShowScreen(MainMenuScreens::MainMenu);
        ASSERT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::KYC) == nullptr; }));
        Run(0.6);
    }
    using ProfileScreenFixture::Screen;
    // Needs the KYC screen to be open, as it dereferences the lookup unchecked. Declaring this
    // overload hides the inherited Screen, which the using line above brings back for looking up
    // other screens.
    platform::Node& Screen() { return *ProfileScreenFixture::Screen(MainMenuScreens::KYC); }
    void Press(const std::string& path) { ProfileScreenFixture::Press(Screen(), path); }
    // Submits one value through the shared entry pop-up and leaves the outcome to the caller: a
    // valid value lands in the row, an invalid one raises a message.
    void Enter(const std::string& editButton, const std::string& value) {
        Press(editButton);
        Type(Screen(), "FieldPopUp/Panel/Field", value);
        Press("FieldPopUp/Panel/Submit");
    }
};

// Takes each row through a bad and then a good value. The pop-up is already hidden when the
// complaint appears, so the good value needs a second press of Edit, which Enter makes.
TEST_F(ProfileTabTest, ShowsTheAccountAndEachEntryIsCheckedOnceItsPopUpCloses) {
    platform::Node& screen = OpenProfileTab();
    EXPECT_EQ(TextAt(screen, "Pages/Profile/UserName/Text"), "Asha");
    EXPECT_EQ(TextAt(screen, "Pages/Profile/EmailId/Text"), "asha@example.com");
    EXPECT_EQ(TextAt(screen, "Pages/Profile/PhoneNo/Text"), "9000000001");
    Screenshot("profile-tab");
    struct Case {
        const char* row;
        const char* heading;
        const char* invalid;
        const char* message;
        const char* valid;
        // A pointer to member lets one loop check three different fields: for the EmailId row,
        // PendingProfileChange().*c.field reads the pending email.
        std::string UpdateProfileData::*field;
    } cases[] = {
        {"UserName", "Change UserName", "Asha 2", "Please enter valid userName", "Ashwini", &UpdateProfileData::name},
        {"EmailId", "Change Email", "asha@mail", "Please enter valid Email Id", "ashwini@example.in",
         &UpdateProfileData::email},
        {"PhoneNo", "Change Mobile No.", "90000", "Please enter valid Mobile No.", "9000000055",
         &UpdateProfileData::mobile},
    };
    for (const Case& c : cases) {
        std::string row = std::string("Pages/Profile/") + c.row;
        Press(row + "/Edit");
        EXPECT_EQ(TextAt(screen, "FieldPopUp/Panel/Heading"), c.heading);
        Type(screen, "FieldPopUp/Panel/Field", c.invalid);
        Press("FieldPopUp/Panel/Submit");
        EXPECT_EQ(MessageShown(), c.message);
        EXPECT_FALSE(IsShown(screen, "FieldPopUp")) << c.row << ": a profile entry closes before it is checked";
        // A rejected value must not slip into the pending change, or a later Save would send it.
        EXPECT_NE(ProfileManager::instance->PendingProfileChange().*c.field, c.invalid);
        AnswerMessage("ok");
        Enter(row + "/Edit", c.valid);
        EXPECT_EQ(MessageShown(), "");
        EXPECT_EQ(TextAt(screen, row + "/Text"), c.valid);
        EXPECT_EQ(ProfileManager::instance->PendingProfileChange().*c.field, c.valid);
    }
    // The back end records requests even for paths it has no answer for, so a zero here proves
    // that nothing was sent, not merely that nothing was answered.
    EXPECT_EQ(backEnd.Bodies("/updateProfile").size(), 0u) << "nothing goes before Save";
}

TEST_F(ProfileTabTest, AnAcceptedUpdateIsStoredWithTheChosenPictureAndARefusedOneChangesNothing) {
    platform::Node& screen = OpenProfileTab();
    Enter("Pages/Profile/UserName/Edit", "Ashwini");
    Press("Pages/Profile/ProfileBg/ChangePhoto");
    EXPECT_TRUE(IsShown(screen, "PhotoSelectPopUp"));
    Screenshot("profile-pictures");
    Press("PhotoSelectPopUp/Panel/Avatars/avatar3");
    EXPECT_FALSE(IsShown(screen, "PhotoSelectPopUp"));
    // The page shows the picked avatar at once, while the game-wide picture must wait for an
    // accepted Save. The two checks on userProfileSprite below hold that difference.
    platform::PictureRef avatar = engine->GetAssets().FindPicture("user_icon/avatar3");
    EXPECT_EQ(screen.Find("Pages/Profile/ProfileBg/Mask/Photo")->GetComponent<platform::Image>()->GetPicture(), avatar);

    // A refusal shows the server's own message and leaves the player's name as it was. The edit
    // stays pending, which is why the second Save below sends "Ashwini" without it being typed
    // again.
    backEnd.Answer("/updateProfile", Json{{"status", false}, {"success", 0}, {"message", "Email already exist"}});
    Press("Pages/Profile/Save");
    ASSERT_TRUE(RunUntilAnswered("/updateProfile"));
    EXPECT_EQ(MessageShown(), "Email already exist");
    EXPECT_EQ(game->GetPlayerPersonalDetails().userName, "Asha");
    EXPECT_NE(GlobalGameManager::userProfileSprite, avatar);
    AnswerMessage("ok");

    backEnd.Answer("/updateProfile",
                   Json{{"status", true}, {"success", 1}, {"message", "Profile updated successfully"}});
    // An accepted profile update is followed by a separate upload of the player's progress, which
    // carries the picture's name. Its answer is scripted before Save because the upload starts
    // without another press.
    backEnd.Answer("/updateplayerProgress", Json{{"status", true}, {"success", 1}});
    Press("Pages/Profile/Save");
    // Two, because the refused request counts as well; with one, the wait could end before the
    // second request arrived.
    ASSERT_TRUE(RunUntilAnswered("/updateProfile", 2));
    // The update carries the whole profile and not just the edited row: email and mobile go out
    // with their stored values.
    EXPECT_EQ(backEnd.Bodies("/updateProfile").back(), (Json{{"userId", "42"},
                                                             {"name", "Ashwini"},
                                                             {"email", "asha@example.com"},
                                                             {"mobile", "9000000001"},
                                                             {"country_name", "India"}}));
    EXPECT_EQ(MessageShown(), "Profile updated successfully");
    EXPECT_EQ(game->GetPlayerPersonalDetails().userName, "Ashwini");
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->userName, "Ashwini");
    EXPECT_EQ(GlobalGameManager::userProfileSprite, avatar);
    EXPECT_EQ(game->GetPlayerProgressData().profilePicture, "avatar3");
    ASSERT_TRUE(RunUntilAnswered("/updateplayerProgress"));
    Json upload = backEnd.Bodies("/updateplayerProgress").back();
    EXPECT_EQ(upload["userId"], "42");
    // The progress travels as JSON text inside a JSON string, so it has to be parsed a second time
    // before its members can be read.
    EXPECT_EQ(platform::ParseJson(upload["playerProgress"].get<std::string>()).value["profilePicture"], "avatar3");
}

// The cases run in order against one stored password. The accepted change has to stay last, since
// it turns "secret-one" into "secret-two" and the earlier rows expect the old one. The row with
// "wrong-one" does reach the back end: the device checks length and matching confirmation, and
// leaves the old password for the server to judge.
TEST_F(ProfileTabTest, PasswordChangeChecksItsFieldsAndKeepsTheNewPasswordOnlyWhenAccepted) {
    struct Case {
        LoginType loginType;
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        std::optional<Json> answer;  // none: refused on the device
        const char* message;
        bool panelStays;
        const char* storedPassword;
    } cases[] = {
        {LoginType::facebook, "", "", "", std::nullopt, "You have login with facebook you cannot change your password",
         false, "secret-one"},
        {LoginType::custom, "ab", "secret-two", "secret-two", std::nullopt,
         "Password must contains atleast 3 characters", true, "secret-one"},
        {LoginType::custom, "secret-one", "ab", "ab", std::nullopt, "Password must contains atleast 3 characters", true,
         "secret-one"},
        {LoginType::custom, "secret-one", "secret-two", "secret-tw0", std::nullopt,
         "old and new password does not matched.", true, "secret-one"},
        {LoginType::custom, "wrong-one", "secret-two", "secret-two",
         Json{{"status", false}, {"success", 0}, {"message", "Old password is not correct"}},
         "Old password is not correct", true, "secret-one"},
        {LoginType::custom, "secret-one", "secret-two", "secret-two",
         Json{{"status", true}, {"success", 1}, {"message", "Password changed successfully"}},
         "Password changed successfully", false, "secret-two"},
    };
    for (const Case& c : cases) {
        // Set before the screen opens and changed in memory alone. With a facebook login the
        // Password button answers with a message and the panel stays closed, so that case has no
        // fields to fill.
        game->GetPlayerPersonalDetails().loginType = c.loginType;
        platform::Node& screen = OpenProfileTab();
        if (c.answer) backEnd.Answer("/changePassword", *c.answer);
        // Taken before the press so that a case can tell its own request from earlier ones. The
        // fifth case starts at 0 and waits for 1, the sixth starts at 1 and waits for 2; the cases
        // refused on the device must leave the number unchanged.
        std::size_t sent = backEnd.Bodies("/changePassword").size();
        Press("Pages/Profile/Password");
        if (c.loginType == LoginType::custom) {
            EXPECT_TRUE(IsShown(screen, "ChangePassword"));
            Type(screen, "ChangePassword/Panel/OldPassword", c.oldPassword);
            Type(screen, "ChangePassword/Panel/NewPassword", c.newPassword);
            Type(screen, "ChangePassword/Panel/ConfirmPassword", c.confirm);
            Press("ChangePassword/Panel/Submit");
        }
        if (c.answer) {
            ASSERT_TRUE(RunUntilAnswered("/changePassword", sent + 1));
            EXPECT_EQ(backEnd.Bodies("/changePassword").back(), (Json{{"userId", "42"},
                                                                      {"oldPassword", c.oldPassword},
                                                                      {"newPassword", c.newPassword},
                                                                      {"confirmPassword", c.confirm}}));
        } else {
            EXPECT_EQ(backEnd.Bodies("/changePassword").size(), sent) << c.message;
        }
        EXPECT_EQ(MessageShown(), c.message);
        EXPECT_EQ(IsShown(screen, "ChangePassword"), c.panelStays) << c.message;
        EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, c.storedPassword) << c.message;
        CloseScreen();
    }
}

// The share is wins over wins plus losses: 3 and 1 give 3/4. The average pools the matches, (3 +
// 2) / (4 + 3) = 5/7 or 0.714, and is not the mean of the two shares, which would be about 0.708.
// The text cuts the share to three decimals without rounding, so 2/3 reads 0.666. A mode with no
// matches shows 0 and does not divide by zero.
TEST_F(ProfileTabTest, StatisticsShowTheShareOfMatchesWonInEachMode) {
    PlayerProgressData& progress = game->GetPlayerProgressData();
    progress.Counter(GameMode::ONLINE, MatchCounters::ClassicWin) = 3;
    progress.Counter(GameMode::ONLINE, MatchCounters::ClassicLose) = 1;
    progress.Counter(GameMode::ONLINE, MatchCounters::QuickWin) = 2;
    progress.Counter(GameMode::ONLINE, MatchCounters::QuickLose) = 1;
    progress.Counter(GameMode::OFFLINE, MatchCounters::QuickLose) = 4;
    platform::Node& screen = OpenProfileTab();
    Press("Pages/Profile/Stats");
    struct Case {
        const char* line;
        const char* text;
        double fill;
    } cases[] = {
        {"Online/Classic", "Classic Mode Win Matches 3/4 (0.75%)", 0.75},
        {"Online/Quick", "Quick Mode Win Matches 2/3 (0.666%)", 2.0 / 3},
        {"Online/Average", "Average Win Matches 5/7 (0.714%)", 5.0 / 7},
        {"Offline/Quick", "Quick Mode Win Matches 0/4 (0%)", 0},
        {"Offline/Classic", "Classic Mode Win Matches 0/0 (0%)", 0},
        {"Tournament/Average", "Average Win Matches 0/0 (0%)", 0},
    };
    auto fillOf = [&](const char* line) {
        return screen.Find(std::string("PlayerStats/Panel/") + line + "/Bar")
            ->GetComponent<platform::Image>()
            ->FillAmount();
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAt(screen, std::string("PlayerStats/Panel/") + c.line + "/Text"), c.text);
        // The small margin lets bars whose target is 0 pass a strict comparison. The texts are
        // complete as soon as the panel opens, while the bars still have to grow.
        EXPECT_LT(fillOf(c.line), c.fill + 1e-6) << c.line << ": the bar starts from empty";
    }
    // Long enough in virtual time for the bars to reach their targets, which are then compared
    // closely.
    Run(1.1);
    for (const Case& c : cases) EXPECT_NEAR(fillOf(c.line), c.fill, 1e-5) << c.line;
    Screenshot("profile-statistics");
    Press("PlayerStats/Panel/Close");
    EXPECT_FALSE(IsShown(screen, "PlayerStats"));
}

// A blank text is refused on the device. For accepted feedback the screen shows its own thanks and
// not the server's "Thanks", whereas a refusal shows the server's message as it came.
TEST_F(ProfileTabTest, FeedbackNeedsATextAndIsThankedFor) {
    platform::Node& screen = OpenProfileTab();
    Press("Tabs/Support");
    Screenshot("profile-support");
    Press("Pages/Support/Send");
    EXPECT_EQ(MessageShown(), "Please write your queries or ideas.");
    AnswerMessage("ok");
    EXPECT_EQ(backEnd.Bodies("/support").size(), 0u);

    // Here success is 2 and not 1, and the feedback must still count as accepted.
    backEnd.Answer("/support", Json{{"status", true}, {"success", 2}, {"message", "Thanks"}});
    Type(screen, "Pages/Support/Text", "Please add a dark board");
    Press("Pages/Support/Send");
    EXPECT_FALSE(IsLoading()) << "feedback goes without the loading screen";
    // The field is emptied on sending, checked before the test waits for the answer.
    EXPECT_EQ(screen.Find("Pages/Support/Text")->GetComponent<platform::InputField>()->GetText(), "");
    ASSERT_TRUE(RunUntilAnswered("/support"));
    // The title is sent as an explicit null, so leaving the member out would fail this comparison.
    EXPECT_EQ(backEnd.Bodies("/support").at(0),
              (Json{{"userId", "42"}, {"title", nullptr}, {"message", "Please add a dark board"}}));
    EXPECT_EQ(MessageShown(), "Thank you for submiting your feedback.");
    AnswerMessage("ok");

    backEnd.Answer("/support", Json{{"status", false}, {"success", 0}, {"message", "Please log in again"}});
    Type(screen, "Pages/Support/Text", "Second idea");
    Press("Pages/Support/Send");
    ASSERT_TRUE(RunUntilAnswered("/support", 2));
    EXPECT_EQ(MessageShown(), "Please log in again");
}

// The tab is the history itself: each time it opens it asks for the first page again, so a payment made
// meanwhile shows without leaving the screen.
TEST_F(ProfileTabTest, TheTransactionsTabListsTheFirstPageOfTheHistoryEachTimeItOpens) {
    // The back end chooses answers by path alone, so this single row comes back whatever page is
    // asked for. The pages can therefore be told apart only by the pageNo in the recorded
    // requests.
    backEnd.Answer("/getTransactionList", Json{{"success", 1},
                                               {"result", Json::array({Json{{"transactionDate", "2024-01-02 13:04:05"},
                                                                            {"transactionAmount", "250"},
                                                                            {"transactionStatus", "Yes"},
                                                                            {"transactionId", "D1"}}})}});
    OpenProfileTab();
    EXPECT_TRUE(backEnd.Bodies("/getTransactionList").empty()) << "nothing asked before the tab opens";
    Press("Tabs/Transactions");
    EXPECT_EQ(ProfileManager::instance->CurrentScreen(), ProfileScreens::Transactions);
    EXPECT_FALSE(IsShown(Screen(), "Pages/Profile"));
    ASSERT_TRUE(RunUntilAnswered("/getTransactionList"));
    platform::Node* list = Screen().Find("Pages/Transactions/History/List/Content");
    ASSERT_TRUE(RunUntil([&] { return list->ChildCount() == 1; }));
    EXPECT_EQ(TextAt(list->Child(0), "Amount"), "Amount : 250");
    Run(0.6);  // the page buttons wait out the menu's button lock, as everywhere in the menu
    Press("Pages/Transactions/History/next_history");
    ASSERT_TRUE(RunUntilAnswered("/getTransactionList", 2));
    // Leaves the tab while it is on page 1 and comes back. The third request must then carry "0",
    // which shows that the page number is not kept between visits.
    Press("Tabs/Profile");
    Press("Tabs/Transactions");
    ASSERT_TRUE(RunUntilAnswered("/getTransactionList", 3));
    std::vector<Json> pages = backEnd.Bodies("/getTransactionList");
    EXPECT_EQ(pages[0]["pageNo"], "0");
    EXPECT_EQ(pages[1]["pageNo"], "1");
    EXPECT_EQ(pages[2]["pageNo"], "0") << "the tab opens on the first page again";
    Screenshot("transactions-tab");
}

// Answering "no" must leave both the account and the session in place. After "yes" the account is
// checked in memory and in the stored record, so that a restart can't bring the old login back.
TEST_F(ProfileTabTest, LogOutAsksFirstThenForgetsTheAccountItsPasswordAndItsSession) {
    OpenProfileTab();
    Press("Pages/Profile/Logout");
    EXPECT_EQ(MessageShown(), "Are you sure you want to logout");
    AnswerMessage("no");
    EXPECT_EQ(game->GetPlayerPersonalDetails().userId, "42");
    EXPECT_TRUE(web->HasSession());

    backEnd.Answer("/logout", Json{{"status", true}});
    Press("Pages/Profile/Logout");
    AnswerMessage("yes");
    // These checks come before the wait for the logout answer: the device forgets the player
    // without the test first making sure that the server has replied.
    EXPECT_EQ(game->GetPlayerPersonalDetails().userId, "");
    EXPECT_EQ(game->GetPlayerPersonalDetails().userName, "Guest");
    EXPECT_FALSE(web->HasSession());
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, "");
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->userId, "");
    ASSERT_TRUE(RunUntilAnswered("/logout"));
    EXPECT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::MainMenu) != nullptr; }));
}

}  // namespace
