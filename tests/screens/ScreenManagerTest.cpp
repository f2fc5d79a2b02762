/*
 * Pins down how the two screen managers place, replace and close screens. Both sort screens into
 * four layers: a screen opens at once on a free layer, while one whose layer is being emptied
 * waits 0.2 s, and closing it during that wait cancels it. They differ on details: the menu keeps
 * a screen that is asked for again and closes whole layers, while the match toggles such a screen
 * and closes by kind. The tests read the layers through ScreensIn and use Advance to look just
 * before and just after a change is due.
 */
#include "FakeRegistration.h"
#include "ScreenSceneFixture.h"
#include "platform/Text.h"
#include "screens/ScreenScript.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(ScreenLayerTableTest, EveryScreenOfBothScenesHasItsLayer) {
    using enum ScreenLayers;
    // The position in the list is the enum's value, so a screen inserted in the middle of the enum
    // shifts the rows after it. A list left too short still compiles: the language fills the rest
    // with the enum's zero value.
    const ScreenLayers mainMenu[MainMenuScreenCount] = {Layer1, Layer1, Layer1, Layer3, Layer4, Layer1,
                                                        Layer1, Layer2, Layer1, Layer1, Layer1, Layer1,
                                                        Layer1, Layer1, Layer1, Layer1, Layer1, Layer1};
    for (int value = 0; value < MainMenuScreenCount; ++value) {
        auto screen = static_cast<MainMenuScreens>(value);
        EXPECT_EQ(MainMenuController::GetScreenLayer(screen), mainMenu[value]) << MainMenuScreenName(screen);
        EXPECT_EQ(MainMenuController::ScreenTemplate(screen),
                  "screens/menu/" + std::string(MainMenuScreenName(screen)));
    }
    const ScreenLayers match[InGameScreenCount] = {Layer1, Layer1, Layer4, Layer1, Layer1, Layer3,
                                                   Layer1, Layer1, Layer1, Layer1, Layer1};
    for (int value = 0; value < InGameScreenCount; ++value) {
        auto screen = static_cast<InGameScreens>(value);
        EXPECT_EQ(InGameUiManager::GetScreenLayer(screen), match[value]) << InGameScreenName(screen);
        EXPECT_EQ(InGameUiManager::ScreenTemplate(screen), "screens/ingame/" + std::string(InGameScreenName(screen)));
    }
    // A value outside the enum still gets a layer, but an empty template path, so nothing can be
    // built from it.
    EXPECT_EQ(MainMenuController::GetScreenLayer(static_cast<MainMenuScreens>(99)), Layer1);
    EXPECT_EQ(MainMenuController::ScreenTemplate(static_cast<MainMenuScreens>(99)), "");
}

using MainMenuScreenTest = ScreenSceneFixture;

TEST_F(MainMenuScreenTest, StartsWithTheSplashForTwoSecondsThenTheMainMenu) {
    // With true the scene starts on the splash. Splash and menu share a layer, so the splash
    // closes at 2.0 s and the menu follows at 2.2 s, with the layer empty in between.
    MainMenuController& menu = OpenMainMenu(true);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"Splash"});
    Advance(2.0);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{});
    Advance(0.2);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"MainMenu"});
}

TEST_F(MainMenuScreenTest, AScreenAlreadyOpenStaysOpenAndIsNotOpenedTwice) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowScreen(MainMenuScreens::MainMenu);
    Advance(1.0);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"MainMenu"});
    // Counting the nodes also catches a second copy that the list of names might not show.
    EXPECT_EQ(menu.LayerNode(ScreenLayers::Layer1)->ChildCount(), 1u);
}

TEST_F(MainMenuScreenTest, AnotherScreenOfTheLayerClosesTheOpenOneAndComesAFifthOfASecondLater) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowScreen(MainMenuScreens::Wallet);
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::MainMenu));
    // The old screen stops being active at once, but its successor is due at 0.2 s; the checks at
    // 0.19 s and 0.21 s lie on either side of that.
    Advance(0.19);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{});
    Advance(0.02);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"Wallet"});
    EXPECT_TRUE(menu.IsScreenActive(MainMenuScreens::Wallet));
}

TEST_F(MainMenuScreenTest, ScreensOfOtherLayersOpenAtOnceBesideTheOpenOne) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowScreen(MainMenuScreens::LoadingScreen);
    // No time is advanced first: neither screen shares a layer with one already open, so neither
    // has to wait.
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer4), Names{"LoadingScreen"});
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"MainMenu"});
    menu.ShowScreen(MainMenuScreens::FetchingData);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer2), Names{"FetchingData"});
}

TEST_F(MainMenuScreenTest, DestroyScreenClosesItsWholeLayerWhateverTheKind) {
    MainMenuController& menu = OpenMainMenu();
    // ShowScreen would replace the menu, so the second screen is put into the layer by hand.
    // Closing Splash, which is not open at all, must then remove both, because its value is used
    // to find the layer and not a screen.
    menu.LayerNode(ScreenLayers::Layer1)->AddChild(engine->Templates().Instantiate("screens/menu/Wallet").node);
    menu.DestroyScreen(MainMenuScreens::Splash);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{});
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::MainMenu));
    EXPECT_EQ(menu.GetScreen(MainMenuScreens::Wallet), nullptr);
}

// A loading screen closed by one answer and reopened for the next request in the same frame waits for its
// layer; when the next answer closes it before then, it must not open afterwards and cover the menu for good.
TEST_F(MainMenuScreenTest, AScreenClosedWhileItWaitsForItsLayerNeverOpens) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowScreen(MainMenuScreens::LoadingScreen);
    menu.DestroyScreen(MainMenuScreens::LoadingScreen);
    menu.ShowScreen(MainMenuScreens::LoadingScreen);
    // Half of the 0.2 s wait, so the close below meets a screen that has been asked for but not
    // yet built.
    Advance(0.1);
    menu.DestroyScreen(MainMenuScreens::LoadingScreen);
    Advance(0.5);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer4), Names{});
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::LoadingScreen));

    menu.ShowScreen(MainMenuScreens::LoadingScreen);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer4), Names{"LoadingScreen"}) << "a later opening is not dropped";
    menu.ShowScreen(MainMenuScreens::Wallet);
    menu.DestroyScreen(MainMenuScreens::LoadingScreen);
    // Wallet waits on the first layer while the loading screen's layer is closed, so its request
    // must survive and open on time.
    Advance(0.3);
    EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"Wallet"}) << "nor one waiting on another layer";
}

TEST_F(MainMenuScreenTest, TheRegistrationScreenOpensOnTheSubScreenAskedFor) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowRegistrionSubScreen(RegistrationScreens::OTP_Verification);
    // Registration takes the menu's place on the first layer, so it exists only after the wait.
    Advance(0.2);
    ScreenScript* screen = menu.GetScreen(MainMenuScreens::Registration);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetNode().GetComponent<FakeRegistration>()->shown, RegistrationScreens::OTP_Verification);
}

TEST_F(MainMenuScreenTest, AScreenThatCannotBeBuiltIsALoggedErrorAndTheOpenScreenStays) {
    RemoveTemplate("screens/menu/Wallet");
    // Support's template loads, but its ScreenScript says it is Wallet. The manager compares the
    // two and refuses, since it could not find the screen again under the value asked for.
    WriteTemplate("screens/menu/Support",
                  R"({"name": "Support", "components": [{"type": "ScreenScript", "mainMenuScreen": "Wallet"}]})");
    MainMenuController& menu = OpenMainMenu();
    struct Case {
        MainMenuScreens screen;
        // The items are read by position and checked before opening: registration needs its
        // sub-screen first, and a message needs to know which row of buttons to show.
        ScreenParameters items;
        const char* error;
    } cases[] = {
        {MainMenuScreens::Wallet, {}, "template 'screens/menu/Wallet' not found"},
        {MainMenuScreens::Support, {}, "does not carry the ScreenScript of this screen"},
        {static_cast<MainMenuScreens>(42), {}, "no screen has that value"},
        {MainMenuScreens::Registration, {}, "needs its sub-screen as item 0"},
        {MainMenuScreens::Message, {std::string("no row kind")}, "row kind"},
    };
    for (const Case& c : cases) {
        // Each case must log its error once, so lines from the case before are dropped.
        logs.clear();
        menu.ShowScreen(c.screen, c.items);
        Advance(0.5);
        EXPECT_EQ(LogLines("cannot be opened"), 1) << c.error;
        EXPECT_EQ(LogLines(c.error), 1) << c.error;
        // The menu is still there after half a second, so a request is checked before the layer is
        // emptied for it. Were the order reversed, a broken template would leave the player with
        // an empty screen.
        EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer1), Names{"MainMenu"}) << c.error;
        EXPECT_EQ(ScreensIn(menu, ScreenLayers::Layer3), Names{}) << c.error;
    }
}

TEST_F(MainMenuScreenTest, TheTopMostOpenScreenIsTheOneTheBackKeyActsOn) {
    MainMenuController& menu = OpenMainMenu();
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::MainMenu);
    menu.ShowScreen(MainMenuScreens::Wallet);
    Advance(0.2);
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::Wallet);
    // The message goes on the third layer and the loading screen on the fourth. The search runs
    // from the highest layer down, so each one hides those below it from the back key until it is
    // closed.
    menu.ShowMessage("Hello", nullptr, "OK");
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::Message);
    menu.ShowScreen(MainMenuScreens::LoadingScreen);
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::LoadingScreen);
    menu.DestroyScreen(MainMenuScreens::LoadingScreen);
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::Message);
    menu.DestroyScreen(MainMenuScreens::Message);
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::Wallet);
    menu.DestroyScreen(MainMenuScreens::Wallet);
    // No screen is open any more, as closing Wallet does not bring the menu back. MainMenu is then
    // the fallback answer and no proof that the menu is showing.
    EXPECT_EQ(menu.GetDestroyableScreen(), MainMenuScreens::MainMenu);
}

using MatchScreenTest = ScreenSceneFixture;

TEST_F(MatchScreenTest, AskingForAnOpenScreenClosesItAndOpensNothing) {
    InGameUiManager& ui = OpenMatch();
    ui.ShowScreen(InGameScreens::Settings);
    EXPECT_TRUE(ui.IsScreenActive(InGameScreens::Settings));
    // Lets the lock from the first opening run out before the same screen is asked for again.
    Advance(0.6);
    ui.ShowScreen(InGameScreens::Settings);
    Advance(0.6);
    // Unlike the menu, the match treats a second request as a close. The wait before this check
    // shows that no new copy follows later.
    EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), Names{});
}

TEST_F(MatchScreenTest, AnotherScreenOfTheLayerReplacesTheOpenOneAFifthOfASecondLater) {
    InGameUiManager& ui = OpenMatch();
    ui.ShowScreen(InGameScreens::Settings);
    // Settings opened at once on the empty layer, so this request is the one that has to wait.
    ui.ShowScreen(InGameScreens::Chat);
    EXPECT_FALSE(ui.IsScreenActive(InGameScreens::Settings));
    Advance(0.19);
    EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), Names{});
    Advance(0.02);
    EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), Names{"Chat"});
}

TEST_F(MatchScreenTest, ClosingOneKindLeavesTheOthers) {
    InGameUiManager& ui = OpenMatch();
    ui.ShowScreen(InGameScreens::Settings);
    ui.ShowScreen(InGameScreens::LoadingScreen);
    ui.DestroyOldScreen(InGameScreens::Chat);
    // Chat and Settings share a layer, yet closing Chat leaves Settings alone: the match looks at
    // the kind of screen, where the menu's DestroyScreen would have emptied the layer.
    EXPECT_TRUE(ui.IsScreenActive(InGameScreens::Settings));
    ui.DestroyOldScreen(InGameScreens::Settings);
    EXPECT_FALSE(ui.IsScreenActive(InGameScreens::Settings));
    EXPECT_TRUE(ui.IsScreenActive(InGameScreens::LoadingScreen));
    ui.ShowMessage("Hi", nullptr, "OK");
    ui.DestroyAllScreen();
    // Closed screens leave their layer when the stage next moves on, so the nodes are counted
    // after a step of zero time.
    Advance(0);
    for (platform::Node* layer : ui.GetLayers()) EXPECT_EQ(layer->ChildCount(), 0u);
}

TEST_F(MatchScreenTest, AScreenClosedWhileItWaitsForItsLayerNeverOpens) {
    InGameUiManager& ui = OpenMatch();
    ui.ShowScreen(InGameScreens::Settings);
    ui.ShowScreen(InGameScreens::Chat);
    Advance(0.1);
    // Chat is not open yet, so there is no node to remove; closing it has to drop the waiting
    // request itself.
    ui.DestroyOldScreen(InGameScreens::Chat);
    Advance(0.5);
    EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), Names{});

    ui.ShowScreen(InGameScreens::Settings);
    ui.ShowScreen(InGameScreens::Chat);
    // Closing everything must cancel what is waiting too, or Chat would appear on the cleared
    // match 0.2 s later.
    ui.DestroyAllScreen();
    Advance(0.5);
    EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), Names{});
}

TEST_F(MatchScreenTest, TheTopMostOpenScreenOrLoadingWhenNoneIsOpen) {
    InGameUiManager& ui = OpenMatch();
    // With nothing open the answer is LoadingScreen, so a caller that needs to know whether it
    // really shows has to ask IsScreenActive.
    EXPECT_EQ(ui.GetDestroyableScreen(), InGameScreens::LoadingScreen);
    ui.ShowScreen(InGameScreens::Chat);
    EXPECT_EQ(ui.GetDestroyableScreen(), InGameScreens::Chat);
    ui.ShowMessage("Hi", nullptr, "OK");
    EXPECT_EQ(ui.GetDestroyableScreen(), InGameScreens::Message);
}

TEST_F(MatchScreenTest, TheSocketStatusScreenShowsItsTextAndNeedsItsTextChild) {
    InGameUiManager& ui = OpenMatch();
    // The status text travels as the first item, and the manager writes it into the child named
    // "Text".
    ui.ShowScreen(InGameScreens::SocketMessage, {std::string("Reconnecting...")});
    ScreenScript* status = ui.GetScreen(InGameScreens::SocketMessage);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetNode().Find("Text")->GetComponent<platform::Text>()->GetText(), "Reconnecting...");
}

TEST_F(MatchScreenTest, ASocketStatusTemplateWithoutItsTextIsNotOpened) {
    WriteTemplate(
        "screens/ingame/SocketMessage",
        R"({"name": "SocketMessage", "components": [{"type": "ScreenScript", "screenCategory": "InGame", "inGameScreens": "SocketMessage"}]})");
    InGameUiManager& ui = OpenMatch();
    ui.ShowScreen(InGameScreens::SocketMessage, {std::string("Reconnecting...")});
    // This template names the right screen and so passes that check; the absent child alone stops
    // it. The screen is refused as a whole and not opened without its text.
    EXPECT_FALSE(ui.IsScreenActive(InGameScreens::SocketMessage));
    EXPECT_EQ(LogLines("lacks its child \"Text\""), 1);
}

TEST_F(MatchScreenTest, TheMatchStartsItsMatchmakingScreenAndCoversTheBoardUntilItIsSeated) {
    struct Case {
        GameMode mode;
        // A resumed match skips the matchmaking screen, since its table is already found, but the
        // cover still follows the mode: ONLINE stays covered and PlAY_WITH_FRIENDS stays open to
        // view.
        bool resumed;
        const char* screen;  // nullptr: none
        bool covered;
    } cases[] = {
        {GameMode::OFFLINE, false, nullptr, true},
        {GameMode::ONLINE, false, "SearchingScreen", true},
        {GameMode::PlAY_WITH_FRIENDS, false, "PlayWithFriends", false},
        {GameMode::ONLINE, true, nullptr, true},
        {GameMode::PlAY_WITH_FRIENDS, true, nullptr, false},
        {GameMode::TOURNAMENT, false, nullptr, true},
    };
    for (const Case& c : cases) {
        // The match reads this flag as it starts, so it has to be set before OpenMatch.
        GlobalGameManager::isPreviousMatchTableFound = c.resumed;
        InGameUiManager& ui = OpenMatch(c.mode);
        Names expected = c.screen ? Names{c.screen} : Names{};
        EXPECT_EQ(ScreensIn(ui, ScreenLayers::Layer1), expected) << GameModeName(c.mode) << c.resumed;
        EXPECT_EQ(ui.GameHidePanel()->IsActiveSelf(), c.covered) << GameModeName(c.mode) << c.resumed;
        EXPECT_FALSE(ui.DiceGlowEffect()->IsActiveSelf());
        EXPECT_FALSE(ui.LeaveRoomButton()->IsActiveSelf());
        engine->GetStage().RemoveAllScenes();
    }
    // The flag is static and outlives the scenes, so it is put down again whatever the last row
    // held.
    GlobalGameManager::isPreviousMatchTableFound = false;
}

TEST_F(MatchScreenTest, TheBoardCoverGoesASecondAfterItIsAskedToAndTheControlsToggle) {
    InGameUiManager& ui = OpenMatch();
    ui.showGameHidePanel();
    EXPECT_TRUE(ui.GameHidePanel()->IsActiveSelf());
    ui.DestroyGameHidePanel();
    // The cover is due to go at 1.0 s; the checks at 0.9 s and 1.1 s lie on either side.
    Advance(0.9);
    EXPECT_NE(ui.GameHidePanel(), nullptr);
    Advance(0.2);
    EXPECT_EQ(ui.GameHidePanel(), nullptr);
    // The cover is gone by now and its getter gives nullptr, so both calls have to do nothing and
    // return.
    ui.showGameHidePanel();
    ui.DestroyGameHidePanel();
    ui.ToggleDiceGlowEffect(true);
    ui.ToggleLeaveRoomButton(true);
    EXPECT_TRUE(ui.DiceGlowEffect()->IsActiveSelf());
    EXPECT_TRUE(ui.LeaveRoomButton()->IsActiveSelf());
    EXPECT_NE(ui.filledLifeSprite, nullptr);
    EXPECT_NE(ui.emptyLifeSprite, nullptr);
    EXPECT_EQ(ui.GetGiftObject(), "match/Gift");
}

}  // namespace
