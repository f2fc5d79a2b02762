/*
 * Opens pop-ups through the menu or match manager, answers them by calling their button methods,
 * and counts the callbacks that run. The manager builds the pop-up and hands it its texts and
 * callbacks; the pop-up closes itself through the manager that is running and then runs the
 * callback of the button pressed. While it is open it can be reached as MessageScript::instance,
 * which turns null once a closed pop-up has really gone.
 */
#include "ScreenSceneFixture.h"
#include "platform/Text.h"
#include "screens/MessageScript.h"
#include "screens/MessageScriptOld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class PopUpTest : public ScreenSceneFixture {
protected:
    std::string Label(const char* path) const {
        return MessageScript::instance->GetNode().Find(path)->GetComponent<platform::Text>()->GetText();
    }
    // The callbacks hold references to these counters. As members of the fixture they outlive the
    // statement that opens the pop-up, so a late callback still finds them.
    int ok = 0, yes = 0, no = 0;
    ScreenCallback Count(int& counter) {
        return [&counter] { ++counter; };
    }
};

TEST_F(PopUpTest, EachButtonClosesThePopUpAndRunsItsOwnCallbackOnce) {
    struct Case {
        bool single;
        // A pointer to the method under test lets one loop run all the answers.
        // ExecuteDefaultMethod stands for OK on a single-button pop-up and for No on one with two
        // buttons.
        void (MessageScript::*press)();
        int ok, yes, no;
    } cases[] = {
        {true, &MessageScript::OnClickOnOk, 1, 0, 0},           {false, &MessageScript::OnClickOnYes, 0, 1, 0},
        {false, &MessageScript::OnClickOnNo, 0, 0, 1},          {true, &MessageScript::ExecuteDefaultMethod, 1, 0, 0},
        {false, &MessageScript::ExecuteDefaultMethod, 0, 0, 1},
    };
    MainMenuController& menu = OpenMainMenu();
    for (const Case& c : cases) {
        ok = yes = no = 0;
        backend->GetAudio().Clear();
        if (c.single) {
            menu.ShowMessage("Saved.", Count(ok), "Fine");
        } else {
            menu.ShowMessage("Leave?", Count(yes), Count(no), "Leave", "Stay");
        }
        // The pointer is kept because the pop-up object survives its own close until the stage
        // moves on, which makes the second press below possible.
        MessageScript* popUp = MessageScript::instance;
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->IsSinglePopUpShowing(), c.single);
        (popUp->*c.press)();
        (popUp->*c.press)();  // a second press in the same frame finds the callback gone
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(no, c.no);
        // The second press still sounds, so the click does not depend on there being a callback
        // left to run.
        EXPECT_EQ(PlayedCount("effect Click"), 2);
        EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::Message));
        Advance(0.6);
        EXPECT_EQ(MessageScript::instance, nullptr);
    }
}

TEST_F(PopUpTest, ShowsTheTextsAndTheRowAskedFor) {
    MainMenuController& menu = OpenMainMenu();
    // The number of callbacks picks the row: two give the Yes and No pair, one gives the single
    // OK. An empty label is taken as given here, so No ends up blank.
    menu.ShowMessage("Leave the table?", nullptr, nullptr, "Leave", "");
    EXPECT_EQ(MessageScript::instance->MessageText(), "Leave the table?");
    EXPECT_EQ(Label("Panel/Dual/Yes/Label"), "Leave");
    EXPECT_EQ(Label("Panel/Dual/No/Label"), "");
    EXPECT_FALSE(MessageScript::instance->GetNode().Find("Panel/Single")->IsActiveSelf());
    EXPECT_TRUE(MessageScript::instance->GetNode().Find("Panel/Dual")->IsActiveSelf());
    MessageScript::instance->OnClickOnNo();  // empty callbacks are fine
    Advance(0.6);
    menu.ShowMessage("Saved.", nullptr, "Great");
    EXPECT_EQ(Label("Panel/Single/Ok/Label"), "Great");
    EXPECT_TRUE(MessageScript::instance->GetNode().Find("Panel/Single")->IsActiveSelf());
    EXPECT_FALSE(MessageScript::instance->GetNode().Find("Panel/Dual")->IsActiveSelf());
}

TEST_F(PopUpTest, APopUpClosedByItsManagerRunsNoCallback) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowMessage("Leave?", Count(yes), Count(no), "Yes", "No");
    menu.DestroyScreen(MainMenuScreens::Message);
    Advance(0.6);
    EXPECT_EQ(MessageScript::instance, nullptr);
    // The key comes after the pop-up has gone, so the sum below catches a late answer as well as
    // one given on closing.
    engine->Input().KeyDown(platform::Key::Back);
    Advance(0.6);
    EXPECT_EQ(yes + no, 0);
}

TEST_F(PopUpTest, AButtonWhoseCallbackAsksForTheNextPopUpGetsIt) {
    MainMenuController& menu = OpenMainMenu();
    menu.ShowMessage(
        "Are you sure?", [&] { menu.ShowMessage("Done.", Count(ok), "OK"); }, nullptr, "Yes", "No");
    MessageScript::instance->OnClickOnYes();
    // The new pop-up needs the layer of the one being closed and waits 0.2 s for it. The old one
    // must close before it runs its callback; in the other order its close would take the new
    // request with it.
    Advance(0.2);
    ASSERT_TRUE(menu.IsScreenActive(MainMenuScreens::Message));
    EXPECT_EQ(MessageScript::instance->MessageText(), "Done.");
    MessageScript::instance->OnClickOnOk();
    EXPECT_EQ(ok, 1);
}

TEST_F(PopUpTest, InTheMatchThePopUpClosesThroughTheMatchManager) {
    InGameUiManager& ui = OpenMatch();
    // Chat lies on a lower layer than the message, so it shows that closing the pop-up leaves the
    // rest of the match's screens open.
    ui.ShowScreen(InGameScreens::Chat);
    ui.ShowMessage("Connection lost.", Count(ok), "OK");
    ASSERT_TRUE(ui.IsScreenActive(InGameScreens::Message));
    MessageScript::instance->OnClickOnOk();
    EXPECT_FALSE(ui.IsScreenActive(InGameScreens::Message));
    EXPECT_TRUE(ui.IsScreenActive(InGameScreens::Chat));
    EXPECT_EQ(ok, 1);
}

TEST_F(PopUpTest, TheOlderPopUpIsSilentAndKeepsItsLabelsWhereGivenNone) {
    std::ifstream real(QUILLA_SOURCE_ASSETS_DIR "/templates/screens/shared/MessagePopUp.json");
    // The shipped template is reused with its script's type swapped, so both scripts run on the
    // same nodes. Should the text searched for be absent, or the file not open, replace throws
    // out_of_range and the test fails instead of running the wrong script.
    std::string popUp((std::istreambuf_iterator<char>(real)), {});
    std::string component = R"({"type": "MessageScript"})";
    WriteTemplate("screens/shared/MessagePopUp",
                  popUp.replace(popUp.find(component), component.size(), R"({"type": "MessageScriptOld"})"));
    MainMenuController& menu = OpenMainMenu();
    menu.ShowMessage("Leave?", Count(yes), Count(no), "", "Stay");
    ScreenScript* shown = menu.GetScreen(MainMenuScreens::Message);
    ASSERT_NE(shown, nullptr);
    auto* old = shown->GetNode().GetComponent<MessageScriptOld>();
    ASSERT_NE(old, nullptr);
    // The empty label leaves the template's own "Yes" in place, while the given "Stay" replaces
    // the text of No.
    EXPECT_EQ(shown->GetNode().Find("Panel/Dual/Yes/Label")->GetComponent<platform::Text>()->GetText(), "Yes");
    EXPECT_EQ(shown->GetNode().Find("Panel/Dual/No/Label")->GetComponent<platform::Text>()->GetText(), "Stay");
    backend->GetAudio().Clear();
    old->OnClickOnYes();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(PlayedCount("effect Click"), 0);
    EXPECT_FALSE(menu.IsScreenActive(MainMenuScreens::Message));
}

}  // namespace
