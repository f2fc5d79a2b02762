#include "BackEnd.h"
#include "OwnNetwork.h"
#include "PlayerClient.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const std::string Balance = "MainMenu/Header/Balance/Text";

// The player's network goes while the game starts and comes back a minute later: the login in between says
// the network is gone, nothing is sent while it is, and its return brings exactly one login, which shows the
// money credited meanwhile. Back end and game share a network namespace of the test's own, whose loopback
// is the whole network and is really taken down and up.
TEST(NetworkLossTest, ALostNetworkIsSaidOnceAndItsReturnLogsInOnceNotInAStorm) {
    if (!OwnNetwork::Inside()) {
        std::string why;
        std::optional<int> status = OwnNetwork::RunCurrentTestInside(why);
        if (!status) GTEST_SKIP() << "no network namespace of the test's own can be made here: " << why;
        EXPECT_EQ(*status, 0) << "the run inside the test's own network failed (its output is above)";
        return;
    }
    ASSERT_EQ(OwnNetwork::SetLoopbackUp(true), "");
    BackEnd backEnd;
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    server::testing::TemporaryFolder folder;
    NewAccount account;
    account.mobile = "9876500011";
    account.email = "asha.offline@example.com";
    auto player = std::make_unique<PlayerClient>(backEnd, folder.Path());
    ASSERT_EQ(journey::RegisterAndLogIn(*player, backEnd, account), "");
    std::string userId = journey::UserIdOf(backEnd, account.mobile);
    ASSERT_FALSE(userId.empty());
    player->Quit();

    // The plug goes during the splash of the next start; money is credited while the player is away.
    player = std::make_unique<PlayerClient>(backEnd, folder.Path());
    ASSERT_TRUE(player->Showing("Splash"));
    ASSERT_EQ(OwnNetwork::SetLoopbackUp(false), "");
    ASSERT_EQ(backEnd.Admin({"credit", userId, "bonus", "25"}).exitCode, 0);
    int loginsBefore = backEnd.Answered("/api/login");
    ASSERT_TRUE(player->WaitForMessage("Internet Connection not available."));
    ASSERT_TRUE(player->PressMessageButton("Ok"));
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    EXPECT_EQ(player->TextOf("MainMenu/Header/UserName"), account.userName) << "the stored account stays";
    EXPECT_EQ(player->TextOf(Balance), "0.00");

    // A minute without network: the watch looks every two seconds and sends nothing, and says nothing more.
    player->Wait(60);
    EXPECT_EQ(player->MessageText(), "");
    EXPECT_EQ(backEnd.Answered("/api/login"), loginsBefore);

    ASSERT_EQ(OwnNetwork::SetLoopbackUp(true), "");
    EXPECT_TRUE(player->WaitForText(Balance, "25.00")) << "the return logs in again by itself";
    // Another minute with the network back: the one login was all.
    player->Wait(60);
    EXPECT_FALSE(player->WaitUntil([&] { return backEnd.Answered("/api/login") > loginsBefore + 1; }, 3s));
    EXPECT_EQ(backEnd.Answered("/api/login"), loginsBefore + 1);
    EXPECT_EQ(player->MessageText(), "");
    EXPECT_EQ(player->Quit(), 0);
}

}  // namespace
