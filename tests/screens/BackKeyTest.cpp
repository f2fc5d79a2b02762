/*
 * Presses the back key on each kind of screen, in the main menu and in a match, and checks what
 * follows from outside: active screens, pop-up text, log lines, sounds and hook calls. The large
 * tests run tables of cases, each on a freshly opened scene. Presses are ignored for half a second
 * after a screen change or an earlier press, so the tests advance the clock past that lock before
 * pressing again. A controller on the top screen takes the key over from the default behaviour.
 */
#include "FakeBackKeyController.h"
#include "ScreenSceneFixture.h"
#include "screens/MessageScript.h"
#include "screens/ScreenScript.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

class BackKeyTest : public ScreenSceneFixture {
protected:
    // The 0.3 s let a screen change that comes 0.2 s after the press take place. They do not
    // outlast the half-second lock, so a second press needs a further wait first.
    void PressBack() {
        engine->Input().KeyDown(platform::Key::Back);
        Advance(0.3);
    }
    // With no pop-up there is no instance, and the empty text stands for that.
    std::string PopUpText() const { return MessageScript::instance ? MessageScript::instance->MessageText() : ""; }
};

// What the back key did, seen from outside.
enum class Outcome { LogOnly, ExitPrompt, ShowsMainMenu, ShowsProfileMenu, ControllerAnswers };

TEST_F(BackKeyTest, MainMenuActsOnTheTopMostScreen) {
    // Wallet and PlayerProfileMenu appear twice, with and without a controller, to show that the
    // controller replaces the default step back.
    struct Case {
        MainMenuScreens top;
        bool withController;
        Outcome outcome;
    } cases[] = {
        {MainMenuScreens::Splash, false, Outcome::LogOnly},
        {MainMenuScreens::MainMenu, false, Outcome::ExitPrompt},
        {MainMenuScreens::LoadingScreen, false, Outcome::LogOnly},
        {MainMenuScreens::FetchingData, false, Outcome::LogOnly},
        {MainMenuScreens::Tournament, false, Outcome::LogOnly},
        {MainMenuScreens::Profile, false, Outcome::ShowsProfileMenu},
        {MainMenuScreens::KYC, false, Outcome::ShowsProfileMenu},
        {MainMenuScreens::TransactionHistory, false, Outcome::ShowsProfileMenu},
        {MainMenuScreens::PlayerProfileMenu, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::PlayerProfileMenu, true, Outcome::ControllerAnswers},
        {MainMenuScreens::Wallet, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::Wallet, true, Outcome::ControllerAnswers},
        {MainMenuScreens::ColorSelection, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::Registration, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::Support, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::Settings, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::RedeemAmount, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::HowToPlay, false, Outcome::ShowsMainMenu},
        {MainMenuScreens::LeaderBoard, false, Outcome::ShowsMainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(MainMenuScreenName(c.top)) + (c.withController ? " with its controller" : ""));
        MainMenuController& menu = OpenMainMenu();
        // Registration is opened through one of its sub-screens, so it has its own call. MainMenu
        // needs none, since it is already open.
        if (c.top == MainMenuScreens::Registration) {
            menu.ShowRegistrionSubScreen(RegistrationScreens::Login);
        } else if (c.top != MainMenuScreens::MainMenu) {
            menu.ShowScreen(c.top);
        }
        Advance(0.8);  // the retry 0.2 s later locks the buttons anew
        // Confirms the starting point, or a screen that failed to open would make the outcome
        // meaningless.
        ASSERT_EQ(menu.GetDestroyableScreen(), c.top);
        FakeBackKeyController* controller = nullptr;
        // The controller goes on the screen's own node, and only after the screen is open, because
        // the screen does not exist before.
        if (c.withController) controller = &menu.GetScreen(c.top)->GetNode().AddComponent<FakeBackKeyController>();
        // Opening the screens may log and play sounds too; clearing both leaves only what the
        // press causes.
        logs.clear();
        backend->GetAudio().Clear();
        PressBack();
        // The click is heard for every accepted press, even where the key does nothing but log.
        EXPECT_EQ(PlayedCount("effect Click"), 1);
        EXPECT_EQ(LogLines("cannot use backKey here "), c.outcome == Outcome::LogOnly ? 1 : 0);
        EXPECT_EQ(PopUpText(), c.outcome == Outcome::ExitPrompt ? "Are you sure you want to exit?" : "");
        Names layer1 = ScreensIn(menu, ScreenLayers::Layer1);
        switch (c.outcome) {
            case Outcome::ShowsMainMenu: EXPECT_EQ(layer1, Names{"MainMenu"}); break;
            case Outcome::ShowsProfileMenu: EXPECT_EQ(layer1, Names{"PlayerProfileMenu"}); break;
            // The controller gets the press exactly once and the screen stays on top, so the
            // default step back did not run as well.
            case Outcome::ControllerAnswers:
                EXPECT_EQ(controller->presses, 1);
                EXPECT_EQ(menu.GetDestroyableScreen(), c.top);
                break;
            case Outcome::LogOnly: EXPECT_EQ(menu.GetDestroyableScreen(), c.top); break;
            // The prompt lies over the main menu, which stays open in its layer.
            case Outcome::ExitPrompt: EXPECT_EQ(layer1, Names{"MainMenu"}); break;
        }
        // Removes this case's menu so the next one does not find its screens still open.
        engine->GetStage().RemoveAllScenes();
    }
}

TEST_F(BackKeyTest, OnAPopUpItPressesTheDefaultButtonAndOnTheExitPromptYesQuits) {
    MainMenuController& menu = OpenMainMenu();
    Advance(0.6);
    int answered = 0;
    menu.ShowMessage(
        "Saved.", [&] { ++answered; }, "OK");
    Advance(0.6);
    PressBack();
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::Message));
    Advance(0.6);
    PressBack();
    ASSERT_EQ(PopUpText(), "Are you sure you want to exit?");
    Advance(0.6);
    // Back on the exit prompt closes it without quitting, so its default button is not Yes.
    PressBack();
    EXPECT_FALSE(backend->QuitRequested());
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::Message));
    Advance(0.6);
    PressBack();
    // The prompt is opened a second time and Yes is called directly, which requests the quit at
    // once.
    MessageScript::instance->OnClickOnYes();
    EXPECT_TRUE(backend->QuitRequested());
}

TEST_F(BackKeyTest, WithinHalfASecondOfAPressItIsIgnored) {
    MainMenuController& menu = OpenMainMenu();
    // Lets the lock from opening the menu run out, so the one tested is that of the ShowScreen
    // call below.
    Advance(0.6);
    menu.ShowScreen(MainMenuScreens::MainMenu);
    engine->Input().KeyDown(platform::Key::Back);
    // Waiting past the lock shows that the press is dropped, not held back and carried out later.
    // Even the click sound is missing.
    Advance(0.6);
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::Message));
    EXPECT_EQ(PlayedCount("effect Click"), 0);
}

TEST_F(BackKeyTest, MatchActsOnTheTopMostScreen) {
    // PlayWithFriends is the screen tested both ways: its controller answers if there is one,
    // otherwise the match is left for the main menu.
    enum class Action { Closes, LoadsMainMenu, ControllerAnswers, LogOnly };
    struct Case {
        InGameScreens top;  // LoadingScreen with `open` false: nothing open
        bool open;
        bool withController;
        Action action;
    } cases[] = {
        {InGameScreens::MagicDice, true, false, Action::Closes},
        {InGameScreens::Gift, true, false, Action::Closes},
        {InGameScreens::Chat, true, false, Action::Closes},
        {InGameScreens::Settings, true, false, Action::Closes},
        {InGameScreens::PlayWithFriends, true, true, Action::ControllerAnswers},
        {InGameScreens::PlayWithFriends, true, false, Action::LoadsMainMenu},
        {InGameScreens::SearchingScreen, true, false, Action::LoadsMainMenu},
        {InGameScreens::WinnerScreen, true, false, Action::LoadsMainMenu},
        {InGameScreens::SocketMessage, true, false, Action::LogOnly},
        {InGameScreens::LoadingScreen, true, false, Action::LogOnly},
        {InGameScreens::Store, true, false, Action::LogOnly},
        {InGameScreens::LoadingScreen, false, false, Action::LogOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(InGameScreenName(c.top)) + (c.open ? "" : " (nothing open)") +
                     (c.withController ? " with its controller" : ""));
        InGameUiManager& ui = OpenMatch();
        int leftForMenu = 0;
        // The hook only counts, so no scene is loaded and the match can still be inspected after
        // the press.
        ui.hooks.loadMainMenu = [&] { ++leftForMenu; };
        // SocketMessage is given a text to show; the other screens open without parameters.
        if (c.open)
            ui.ShowScreen(c.top, c.top == InGameScreens::SocketMessage ? ScreenParameters{std::string("Connecting")}
                                                                       : ScreenParameters{});
        Advance(0.8);
        // With nothing open the answer is LoadingScreen as well, which is why the last case names
        // it.
        ASSERT_EQ(ui.GetDestroyableScreen(), c.top);
        FakeBackKeyController* controller = nullptr;
        if (c.withController) controller = &ui.GetScreen(c.top)->GetNode().AddComponent<FakeBackKeyController>();
        logs.clear();
        PressBack();
        std::string logged = "cannot use backKey here inGameScreenName " + std::string(InGameScreenName(c.top));
        EXPECT_EQ(LogLines(logged), c.action == Action::LogOnly ? 1 : 0);
        EXPECT_EQ(leftForMenu, c.action == Action::LoadsMainMenu ? 1 : 0);
        // Only Closes takes the screen away. Leaving for the main menu keeps it active here, since
        // the hook does not replace the scene.
        EXPECT_EQ(ui.IsScreenActive(c.top), c.open && c.action != Action::Closes);
        if (controller) {
            EXPECT_EQ(controller->presses, 1);
        }
        engine->GetStage().RemoveAllScenes();
    }
}

TEST_F(BackKeyTest, MatchPopUpGetsItsDefaultButtonAndTheLeaveQuestionsReachTheMatchDriver) {
    InGameUiManager& ui = OpenMatch();
    int winnerShown = 0;
    int tableLeft = 0;
    ui.hooks.showWinnerScreen = [&] { ++winnerShown; };
    ui.hooks.waitAndLeaveTable = [&] { ++tableLeft; };
    Advance(0.6);
    // `winner` and `left` are running totals, because all cases share one match. The first Yes
    // shows the winner screen, the second leaves the table, and the last case repeats 1 and 1
    // because declining adds nothing.
    struct Case {
        const char* event;
        const char* question;
        bool yes;
        int winner;
        int left;
    } cases[] = {
        {"leaveRoom", "Do you want to leave this game ?", true, 1, 0},
        {"back", "Are you sure you wants to exit?", true, 1, 1},
        {"back", "Are you sure you wants to exit?", false, 1, 1},
    };
    for (const Case& c : cases) {
        ui.OnClickOnButton(c.event);
        // Outlasts the lock set by opening the question, or the back key in the last case would be
        // ignored.
        Advance(0.6);
        ASSERT_NE(MessageScript::instance, nullptr) << c.event;
        EXPECT_EQ(MessageScript::instance->MessageText(), c.question);
        if (c.yes) {
            MessageScript::instance->OnClickOnYes();
        } else {
            // The back key presses the default button, which declines the question.
            PressBack();
        }
        Advance(0.6);
        EXPECT_EQ(winnerShown, c.winner) << c.event;
        EXPECT_EQ(tableLeft, c.left) << c.event;
        // Either answer closes the pop-up, so the next case opens its own question.
        EXPECT_FALSE(ui.IsScreenActive(InGameScreens::Message));
    }
}

}  // namespace
