/*
 * Drives an online match against a fake game server and checks that a dropped connection ends up
 * as a message on the match scene's own screen. Time moves only when the test advances the
 * scheduler, so the connect and the drop happen at set moments.
 */
#include "FakeGameServer.h"
#include "TemporaryFolder.h"
#include "core/GlobalGameManager.h"
#include "match/InGameSocketScreens.h"
#include "online/SocketController.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"
#include "support/MatchEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The game-server client of an online match shows its screens through the match scene's screen manager.
TEST(OnlineScreensTest, TheGameServerClientShowsItsStatusThroughTheMatchScreens) {
    platform::TemporaryFolder folder("online-screens");
    MatchEnvironment game(folder.Path());
    ASSERT_EQ(game.Error(), "");
    FakeGameServer server(game.Scheduler());
    SocketController::Dependencies dependencies;
    dependencies.createClient = server.Factory();
    // Registration comes before LoadScene, so that the controller found once the scene is up takes
    // its client from the fake server.
    SocketController::Register(game.Engine().Components(), dependencies);
    game.Game().SetUserId("5");
    game.Game().GetMatchDetails().gameMode = GameMode::ONLINE;
    ASSERT_TRUE(game.Game().LoadScene(GameScenes::InGame));
    game.Scheduler().Advance(0.5);
    ASSERT_NE(SocketController::instance, nullptr);
    ASSERT_NE(InGameUiManager::instance, nullptr);

    server.Newest()->Connect();
    game.Scheduler().Advance(1.0);
    server.Newest()->Drop();
    game.Scheduler().Advance(1.0);

    // Reading the label from the screen's node covers the path from the client's drop to the text
    // shown.
    ScreenScript* status = InGameUiManager::instance->GetScreen(InGameScreens::SocketMessage);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetNode().Find("Text")->GetComponent<platform::Text>()->GetText(), "ReConnecting");
}

}  // namespace
