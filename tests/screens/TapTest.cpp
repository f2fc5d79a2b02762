/*
 * Checks which taps on the match scene reach a token. Tap sends a pointer press and release at one
 * point through the engine's input, and a FakeToken records in its taps list each tap it is given.
 * The cases cover the point tapped, the screens open above the board and a scene that is being
 * left.
 */
#include "FakeToken.h"
#include "ScreenSceneFixture.h"

#include <gtest/gtest.h>

namespace {

class TapTest : public ScreenSceneFixture {
protected:
    void Tap(platform::Vec2 point) {
        engine->Input().PointerDown(point);
        engine->Input().PointerUp(point);
    }
    FakeToken& Token(const char* name) {
        return *engine->GetStage().Find(std::string("Board/") + name)->GetComponent<FakeToken>();
    }
};

TEST_F(TapTest, ATapOnATokenReachesThatTokenAndATapElsewhereReachesNothing) {
    OpenMatch();
    Tap({-200, 0});
    EXPECT_EQ(Token("TokenA").taps, std::vector<bool>{false});
    EXPECT_TRUE(Token("TokenB").taps.empty());
    // The first point is empty board, the second hits the square tagged "Board", and the third is
    // 60 from the centre of TokenA, outside its radius of 40.
    for (platform::Vec2 elsewhere : {platform::Vec2{0, 0}, platform::Vec2{0, 300}, platform::Vec2{-200, 60}}) {
        Tap(elsewhere);
    }
    EXPECT_EQ(Token("TokenA").taps.size(), 1u);
    EXPECT_TRUE(Token("TokenB").taps.empty());
}

TEST_F(TapTest, OpenScreensOtherThanSettingsKeepTapsFromTheBoard) {
    struct Case {
        InGameScreens open;
        bool reaches;
    } cases[] = {
        {InGameScreens::Settings, true}, {InGameScreens::LoadingScreen, true},    {InGameScreens::Chat, false},
        {InGameScreens::Message, false}, {InGameScreens::SearchingScreen, false},
    };
    for (const Case& c : cases) {
        InGameUiManager& ui = OpenMatch();
        if (c.open == InGameScreens::Message) {
            ui.ShowMessage("Hi", nullptr, "OK");
        } else {
            ui.ShowScreen(c.open);
        }
        EXPECT_EQ(ui.CanClickOnToken(), c.reaches) << InGameScreenName(c.open);
        // Hiding the layer leaves the screen open, so a tap that does not arrive was held back by
        // the open screen and not caught by one of its buttons.
        ui.LayerNode(InGameUiManager::GetScreenLayer(c.open))->SetActive(false);  // so the tap meets no screen button
        Tap({200, 0});
        EXPECT_EQ(Token("TokenB").taps.size(), c.reaches ? 1u : 0u) << InGameScreenName(c.open);
        // Each case starts from a new match, with no open screen and no taps left over.
        engine->GetStage().RemoveAllScenes();
    }
}

TEST_F(TapTest, TheLeavingMatchSceneTakesNoTaps) {
    OpenMatch();
    // Taken before the load, because a later search by path could no longer be relied on to find
    // the token of the leaving scene.
    FakeToken& token = Token("TokenA");
    ASSERT_TRUE(game->LoadScene(GameScenes::MainMenu));
    Advance(0);
    Tap({-200, 0});
    EXPECT_TRUE(token.taps.empty());
}

}  // namespace
