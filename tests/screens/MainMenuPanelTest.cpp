/*
 * Presses the main menu's buttons by node name and checks what follows: a screen, a practice
 * match, a login prompt or a plain message. A press goes through the button to the menu
 * controller, and the result is read back from the controller, the shared game state, the sound
 * record and MessageScript::instance. The shared table FeatureCases drives the feature tests,
 * which change the player's login or the templates on disk to reach each outcome. Waits of 0.6 s
 * outlast the button lock, and waits of 0.3 s outlast the 0.2 s a screen change takes.
 */
#include "FakeRegistration.h"
#include "ScreenSceneFixture.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/HotToPlayScript.h"
#include "screens/MessageScript.h"

#include <gtest/gtest.h>

namespace {

class MainMenuPanelTest : public ScreenSceneFixture {
protected:
    // The ASSERT leaves this helper but not the calling test, which goes on after a missing
    // button. Click must return true, so a press that comes while the button does not react fails
    // here and not in a later check.
    void Press(const std::string& event) {
        platform::Node* button = engine->GetStage().Find("MainMenu/Buttons/" + event);
        ASSERT_NE(button, nullptr) << event;
        EXPECT_TRUE(button->GetComponent<platform::Button>()->Click()) << event;
    }
    std::string TextAt(const std::string& path) const {
        return engine->GetStage().Find(path)->GetComponent<platform::Text>()->GetText();
    }
};

TEST_F(MainMenuPanelTest, ShowsThePlayersNameBalanceAndPicture) {
    struct Case {
        const char* coins;
        // A number is shown with two decimals, so "125.5" becomes "125.50" and "000" becomes
        // "0.00". Text that is no number, the empty string included, is shown unchanged.
        const char* shown;
    } cases[] = {{"000", "0.00"}, {"125.5", "125.50"}, {"7", "7.00"}, {"", ""}, {"n/a", "n/a"}};
    for (const Case& c : cases) {
        // The details are set before the menu opens, because nothing here asks an open menu to
        // refresh its header.
        game->GetPlayerPersonalDetails().userName = "Asha";
        game->GetPlayerPersonalDetails().coins = c.coins;
        OpenMainMenu();
        EXPECT_EQ(TextAt("MainMenu/Header/UserName"), "Asha");
        EXPECT_EQ(TextAt("MainMenu/Header/Balance/Text"), c.shown) << c.coins;
        auto* picture = engine->GetStage().Find("MainMenu/Header/Avatar/Picture")->GetComponent<platform::Image>();
        EXPECT_EQ(picture->GetPicture(), GlobalGameManager::userProfileSprite);
        // The paths are looked up from the stage, so the old menu has to go before the next round
        // opens its own.
        engine->GetStage().RemoveAllScenes();
    }
}

// The withdrawal screen sends the player to the KYC page and back; a later visit from elsewhere must not lead
// back to it.
TEST_F(MainMenuPanelTest, LeavingTheMenuForgetsTheWayBackToTheWithdrawalScreen) {
    MainMenuController& menu = OpenMainMenu();
    menu.isComeFromRedeem = true;
    menu.ShowScreen(MainMenuScreens::Settings);
    // Settings shares its layer with the menu and so opens 0.2 s after the menu closes.
    Advance(0.3);
    ASSERT_TRUE(menu.IsScreenActive(MainMenuScreens::Settings));
    EXPECT_FALSE(menu.isComeFromRedeem);
}

// Until the colour choice exists, practice starts at once.
TEST_F(MainMenuPanelTest, PracticeStartsAnOfflineMatchBehindTheLoadingScreen) {
    RemoveTemplate("screens/menu/ColorSelection");
    // Both values start opposite to what practice needs, so the checks below prove that the press
    // wrote them.
    game->GetMatchDetails().gameMode = GameMode::ONLINE;
    game->GetMatchDetails().isQuickMode = true;
    MainMenuController& menu = OpenMainMenu();
    Advance(0.6);
    Press("offline");
    EXPECT_EQ(game->GetMatchDetails().gameMode, GameMode::OFFLINE);
    EXPECT_FALSE(game->GetMatchDetails().isQuickMode);
    EXPECT_EQ(PlayedCount("effect Click"), 1);
    // No time has to pass: the loading screen lies on another layer than the menu and need not
    // wait for it, and one step is enough for the match scene to take over.
    Advance(0);
    EXPECT_TRUE(menu.IsScreenActive(MainMenuScreens::LoadingScreen));
    EXPECT_EQ(game->GetSceneName(), GameScenes::InGame);
    EXPECT_NE(InGameUiManager::instance, nullptr);
}

TEST_F(MainMenuPanelTest, APracticeMatchThatCannotLoadSaysSoAndTheMenuGoesOn) {
    RemoveTemplate("screens/menu/ColorSelection");
    // With the scene's template gone the load fails. The loading screen must then come down again,
    // or it would go on covering a menu that is still in use.
    RemoveTemplate("scenes/InGame");
    MainMenuController& menu = OpenMainMenu();
    Advance(0.6);
    Press("offline");
    Advance(0.3);
    EXPECT_EQ(game->GetSceneName(), GameScenes::MainMenu);
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::LoadingScreen));
    ASSERT_NE(MessageScript::instance, nullptr);
    EXPECT_EQ(MessageScript::instance->MessageText(), "The match could not be started. Please try again.");
}

// One row per menu button. The event is also the button's node name under MainMenu/Buttons, which
// is how Press finds it.
struct FeatureCase {
    const char* event;
    MainMenuScreens screen;
    bool needsLogin;
    // The message shown when the screen's template is missing. It is nullptr for "offline", which
    // starts a match in that case, so the test of missing screens skips that row.
    const char* notYet;
};
const FeatureCase FeatureCases[] = {
    {"online", MainMenuScreens::ColorSelection, true, "Online play is not available yet."},
    {"quick_play", MainMenuScreens::ColorSelection, true, "Online play is not available yet."},
    {"play_with_friends", MainMenuScreens::ColorSelection, true, "Online play is not available yet."},
    {"offline", MainMenuScreens::ColorSelection, false, nullptr},
    {"profile", MainMenuScreens::PlayerProfileMenu, true, "The profile is not available yet."},
    {"wallet", MainMenuScreens::Wallet, true, "The wallet is not available yet."},
    {"redeem", MainMenuScreens::RedeemAmount, true, "Redeem is not available yet."},
    {"settings", MainMenuScreens::Settings, false, "Settings is not available yet."},
    {"leaderboard", MainMenuScreens::LeaderBoard, false, "The leaderboard is not available yet."},
    {"support", MainMenuScreens::Support, false, "Support is not available yet."},
    {"howtoplay", MainMenuScreens::HowToPlay, false, "How to play is not available yet."},
};

// Each feature's button opens its screen as soon as the screen's template is there.
TEST_F(MainMenuPanelTest, EveryFeatureButtonOpensItsScreenForALoggedInPlayer) {
    // A user id is what makes the player count as logged in; the guest test below sets none.
    game->GetPlayerPersonalDetails().userId = "u1";
    for (const FeatureCase& c : FeatureCases) {
        MainMenuController& menu = OpenMainMenu();
        Advance(0.6);
        Press(c.event);
        Advance(0.3);
        EXPECT_TRUE(menu.IsScreenActive(c.screen)) << c.event;
        EXPECT_EQ(MessageScript::instance, nullptr) << c.event;
        engine->GetStage().RemoveAllScenes();
        // A step of zero time lets the removal finish before the next round opens a new menu.
        Advance(0);
    }
}

// A screen still without its template is answered plainly, on the screen; the menu stays.
TEST_F(MainMenuPanelTest, AFeatureWhoseScreenIsNotBuiltYetSaysSoAndTheMenuStays) {
    game->GetPlayerPersonalDetails().userId = "u1";
    for (const FeatureCase& c : FeatureCases) {
        if (!c.notYet) continue;
        // Three of the rows name ColorSelection, so its template is removed more than once, and
        // RemoveTemplate has to accept a file that is already gone.
        RemoveTemplate(MainMenuController::ScreenTemplate(c.screen));
    }
    MainMenuController& menu = OpenMainMenu();
    for (const FeatureCase& c : FeatureCases) {
        if (!c.notYet) continue;
        // One menu serves all the rows here, so the lock from the previous round must run out
        // before the next press.
        Advance(0.6);
        Press(c.event);
        Advance(0.3);
        ASSERT_NE(MessageScript::instance, nullptr) << c.event;
        EXPECT_EQ(MessageScript::instance->MessageText(), c.notYet) << c.event;
        EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), std::vector<std::string>{"MainMenu"}) << c.event;
        // The message is closed before the next round, so that the instance found there belongs to
        // the next press.
        MessageScript::instance->OnClickOnOk();
    }
}

// A guest is asked to log in first: nothing opens, no analytics event; "online" still sets the match's mode.
TEST_F(MainMenuPanelTest, FeaturesThatNeedAnAccountAskAGuestToLogIn) {
    for (const FeatureCase& c : FeatureCases) {
        if (!c.needsLogin) continue;
        // The mode starts as OFFLINE, so finding ONLINE below shows that the press wrote it before
        // the login check stopped it.
        game->GetMatchDetails().gameMode = GameMode::OFFLINE;
        MainMenuController& menu = OpenMainMenu();
        Advance(0.6);
        Press(c.event);
        Advance(0.3);
        ASSERT_NE(MessageScript::instance, nullptr) << c.event;
        EXPECT_EQ(MessageScript::instance->MessageText(), "Please login to continue.") << c.event;
        EXPECT_FALSE(menu.IsScreenActive(c.screen)) << c.event;
        if (std::string(c.event) == "play_with_friends") {
            EXPECT_EQ(game->GetMatchDetails().gameMode, GameMode::PlAY_WITH_FRIENDS);
        } else if (c.screen == MainMenuScreens::ColorSelection) {
            EXPECT_EQ(game->GetMatchDetails().gameMode, GameMode::ONLINE) << c.event;
        }
        engine->GetStage().RemoveAllScenes();
        Advance(0);
    }
}

TEST_F(MainMenuPanelTest, TheLoginPromptLeadsToTheLoginSubScreen) {
    MainMenuController& menu = OpenMainMenu();
    // The check does more than answer: for a guest it also puts up the login prompt, whose Yes
    // leads on to registration.
    EXPECT_FALSE(game->CheckUserVerification());
    ASSERT_NE(MessageScript::instance, nullptr);
    EXPECT_EQ(MessageScript::instance->MessageText(), "Please login to continue.");
    MessageScript::instance->OnClickOnYes();
    Advance(0.2);
    ScreenScript* registration = menu.GetScreen(MainMenuScreens::Registration);
    ASSERT_NE(registration, nullptr);
    // The registration template carries the fake, which records the sub-screen that the menu
    // handed over.
    EXPECT_EQ(registration->GetNode().GetComponent<FakeRegistration>()->shown, RegistrationScreens::Login);
}

TEST_F(MainMenuPanelTest, HowToPlayPagesThroughNineStopsAndGoesBack) {
    MainMenuController& menu = OpenMainMenu();
    Advance(0.6);
    Press("howtoplay");
    // Leaves room for the 0.2 s change of screens and a half-second lock after it.
    Advance(0.8);
    ScreenScript* screen = menu.GetScreen(MainMenuScreens::HowToPlay);
    ASSERT_NE(screen, nullptr);
    auto& pages = *screen->GetNode().GetComponent<HotToPlayScript>();
    EXPECT_EQ(pages.ShownPage(), 0);
    pages.OnClickOnButton("Pre");
    // Going back from the first page stays at 0 and does not wrap round to the last.
    EXPECT_EQ(pages.PageValue(), 0);
    for (int stop = 1; stop <= 9; ++stop) {
        Advance(0.6);
        pages.OnClickOnButton("Next");
        // Nine pages lie eight steps of 0.125 apart on a scale from 0 to 1. The third Next gives
        // 0.375 and page 3; the ninth stays at 1 and page 8. Multiples of 0.125 are exact in
        // binary, so comparing for equality holds.
        EXPECT_EQ(pages.PageValue(), std::min(stop, 8) * 0.125);
        EXPECT_EQ(pages.ShownPage(), std::min(stop, 8));
    }
    EXPECT_EQ(screen->GetNode().Find("Card/Counter")->GetComponent<platform::Text>()->GetText(), "9 / 9");
    pages.OnClickOnButton("Pre");
    // No time has passed since the last Next, so the lock swallows this press: it is logged and
    // the page stays.
    EXPECT_EQ(LogLines("Button is lock"), 1);
    EXPECT_EQ(pages.PageValue(), 1);
    Advance(0.6);
    pages.OnClickOnButton("Pre");
    EXPECT_EQ(pages.ShownPage(), 7);
    Advance(0.6);
    pages.OnClickOnButton("jump");
    EXPECT_EQ(LogLines("UnHandlled Event found in HowtoPlay = jump"), 1);
    Advance(0.6);
    pages.OnClickOnButton("back");
    Advance(0.3);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), std::vector<std::string>{"MainMenu"});
}

}  // namespace
