/*
 * Checks the half-second lock that keeps a quick second press from acting, on the buttons and in
 * the menu and match managers. The tests move the fixture's clock with Advance, then count click
 * sounds or ask the manager. They first let 0.6 s pass after opening a scene, so that their own
 * presses start unlocked.
 */
#include "ScreenSceneFixture.h"
#include "platform/Button.h"

#include <gtest/gtest.h>

namespace {

using ButtonLockTest = ScreenSceneFixture;

TEST_F(ButtonLockTest, ASecondPressWithinHalfASecondIsIgnoredAndOneAfterItActs) {
    OpenMainMenu();
    Advance(0.6);
    platform::Button* online = engine->GetStage().Find("MainMenu/Buttons/online")->GetComponent<platform::Button>();
    struct Case {
        double gap;
        int acted;
    } cases[] = {{0.3, 1}, {0.49, 1}, {0.5, 2}, {0.6, 2}};
    // Every press that acts clicks (a guest's "online" asks him to log in and leaves the menu as it is).
    for (const Case& c : cases) {
        int clicks = PlayedCount("effect Click");
        online->Click();
        Advance(c.gap);
        online->Click();
        EXPECT_EQ(PlayedCount("effect Click") - clicks, c.acted) << c.gap;
        Advance(0.6);
    }
}

TEST_F(ButtonLockTest, EachLockLastsHalfASecondFromTheLastLockingCall) {
    MainMenuController& menu = OpenMainMenu();
    Advance(0.6);
    EXPECT_FALSE(menu.ISButtonLock());
    menu.ToggleButtonLock(true);
    Advance(0.4);
    // Showing the menu that is already open still restarts the lock. The first lock would have
    // ended at 0.5 s, but this call at 0.4 s carries it to 0.9 s, so it still holds at 0.8 s.
    menu.ShowScreen(MainMenuScreens::MainMenu);
    Advance(0.4);
    EXPECT_TRUE(menu.ISButtonLock());
    Advance(0.1);
    EXPECT_FALSE(menu.ISButtonLock());
    menu.ToggleButtonLock(true);
    menu.ToggleButtonLock(false);
    EXPECT_FALSE(menu.ISButtonLock());
    Advance(1.0);
    EXPECT_FALSE(menu.ISButtonLock());
}

TEST_F(ButtonLockTest, TheMatchControlsShareTheLockAndClickEvenWhenLocked) {
    InGameUiManager& ui = OpenMatch();
    Advance(0.6);
    ui.OnClickOnButton("settings");
    ui.OnClickOnButton("settings");
    EXPECT_EQ(PlayedCount("effect Click"), 2);
    // Settings toggles, so a second press that got through would have closed it again.
    EXPECT_TRUE(ui.IsScreenActive(InGameScreens::Settings));
    Advance(0.6);
    ui.OnClickOnButton("settings");
    Advance(0.6);
    EXPECT_FALSE(ui.IsScreenActive(InGameScreens::Settings));
}

}  // namespace
