#include "BackEnd.h"
#include "OnlineTable.h"
#include "PlayerClient.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

namespace {

using namespace std::chrono_literals;

const std::string Selection = "ColorSelection/";
const std::string Rooms = "RoomSelection/";
const std::string Friends = "PlayWithFriends/";
const std::string MatchPopUp = "Canvas/Layer3/Message/";

// Players on their way into online matches against a real back end: the selection screen with the web
// API's rooms, private rooms made and joined through the real game server, and the texts of the refusals.
class LobbyJourneyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backEnd.Started()) << backEnd.Log(); }

    // A new player logged in with `main` rupees in his main wallet, back at the main menu.
    std::unique_ptr<PlayerClient> PlayerWith(const std::string& name, const std::string& main) {
        static std::atomic<int> next{0};
        folders.push_back(std::make_unique<server::testing::TemporaryFolder>());
        auto player = std::make_unique<PlayerClient>(backEnd, folders.back()->Path());
        NewAccount account;
        account.userName = name;
        account.mobile = "97" + std::to_string(10000000 + (getpid() % 5000) * 100 + next++);
        account.email = "lobby" + account.mobile + "@example.com";
        EXPECT_EQ(journey::RegisterAndLogIn(*player, backEnd, account), "");
        std::string userId = journey::UserIdOf(backEnd, account.mobile);
        EXPECT_FALSE(userId.empty());
        ids[player.get()] = userId;
        if (main != "0") {
            EXPECT_EQ(backEnd.Admin({"credit", userId, "main", main}).exitCode, 0);
            player->Restart();
            EXPECT_TRUE(journey::ReachMainMenu(*player));
        }
        return player;
    }

    // The main wallet of the player's account, from `quilla-server admin users`.
    std::string MainWalletOf(PlayerClient& player) {
        std::istringstream rows(backEnd.Admin({"users"}).output);
        std::string row;
        while (std::getline(rows, row)) {
            std::istringstream cells(row);
            std::vector<std::string> cell;
            for (std::string each; std::getline(cells, each, '\t');) cell.push_back(each);
            if (cell.size() >= 8 && cell[0] == ids[&player]) return cell[7];
        }
        return "<no account>";
    }

    // A tap once the screens' half-second button lock, taken by every screen that opened, has run out.
    static bool Press(PlayerClient& player, const std::string& path) {
        player.Wait(0.7);
        return player.Tap(path);
    }

    // From the main menu through the selection screen to its room panel, the rooms come.
    static bool OpenRoomPanel(PlayerClient& player, const std::string& menuButton) {
        if (!Press(player, "MainMenu/Buttons/" + menuButton)) return false;
        if (!player.WaitForShowing(Selection + "continue")) return false;
        if (!player.WaitUntil([&] { return !player.Showing("LoadingScreen"); })) return false;
        if (!Press(player, Selection + "continue")) return false;
        return player.WaitForShowing("PlayerSelection/Players");
    }

    // With QUILLA_SCREENSHOT_DIR set, the player's screen as a picture in that folder, for a person to look at.
    static void Snap(PlayerClient& player, const std::string& name) {
        const char* folder = std::getenv("QUILLA_SCREENSHOT_DIR");
        if (!folder) return;
        player.Wait(0.6);
        player.Send(platform::Json{{"screenshot", std::string(folder) + "/" + name + ".png"}});
    }

    // The match scene's pop-up, found through its layer: the seat panels have chat bubbles called "Message".
    static bool WaitForMatchMessage(PlayerClient& player, const std::string& text) {
        return player.WaitForText(MatchPopUp + "Panel/Message", text);
    }
    static bool PressMatchOk(PlayerClient& player) { return Press(player, MatchPopUp + "Panel/Single/Ok"); }

    // The game's pace of the whole-match journeys, so that a private room is played to its end in minutes.
    BackEnd backEnd{OnlineTable::QuickPace(20)};
    std::vector<std::unique_ptr<server::testing::TemporaryFolder>> folders;
    std::map<const PlayerClient*, std::string> ids;
};

TEST_F(LobbyJourneyTest, APrivateRoomMadeByOneIsJoinedByItsCodeAndPlayedToAWinnerWhoIsPaidOnce) {
    auto creator = PlayerWith("Asha", "100");
    auto joiner = PlayerWith("Ravi", "100");
    auto poor = PlayerWith("Kiran", "5");

    ASSERT_TRUE(OpenRoomPanel(*creator, "play_with_friends"));
    EXPECT_FALSE(creator->Showing(Rooms + "Play"));
    EXPECT_EQ(creator->TextOf(Rooms + "Entry/Text"), "10");
    ASSERT_TRUE(Press(*creator, Rooms + "CreateRoom"));
    ASSERT_TRUE(creator->WaitForShowing(Friends + "RoomCode/play_room_code", 30s)) << creator->MessageText();
    std::string code = creator->TextOf(Friends + "RoomCode/RoomCode/Text");
    ASSERT_EQ(code.size(), 10u) << code;
    EXPECT_EQ(creator->TextOf(Friends + "RoomCode/Entry/Text"), "10");
    Snap(*creator, "private-room-code");

    // A code nobody made gets its text, and the joiner may type another.
    ASSERT_TRUE(OpenRoomPanel(*joiner, "play_with_friends"));
    ASSERT_TRUE(Press(*joiner, Rooms + "JoinRoom"));
    ASSERT_TRUE(joiner->WaitForShowing(Friends + "JoinRoom/submit_room_code", 30s)) << joiner->MessageText();
    ASSERT_TRUE(Press(*joiner, Friends + "JoinRoom/submit_room_code"));
    EXPECT_TRUE(WaitForMatchMessage(*joiner, "Please enter room code"));
    ASSERT_TRUE(PressMatchOk(*joiner));
    joiner->Wait(0.6);
    ASSERT_TRUE(joiner->Type(Friends + "JoinRoom/RoomCode", "1234567890"));
    ASSERT_TRUE(Press(*joiner, Friends + "JoinRoom/submit_room_code"));
    EXPECT_TRUE(WaitForMatchMessage(*joiner, "Room details not found"));
    ASSERT_TRUE(PressMatchOk(*joiner));
    joiner->Wait(0.6);
    EXPECT_TRUE(joiner->Showing(Friends + "JoinRoom/RoomCode"));
    Snap(*joiner, "private-room-join");

    ASSERT_TRUE(joiner->Type(Friends + "JoinRoom/RoomCode", code));
    ASSERT_TRUE(Press(*joiner, Friends + "JoinRoom/submit_room_code"));
    ASSERT_TRUE(joiner->WaitForShowing(Friends + "RoomDetails/play_details")) << joiner->MessageText();
    EXPECT_EQ(joiner->TextOf(Friends + "RoomDetails/Entry/Text"), "10");
    EXPECT_EQ(joiner->TextOf(Friends + "RoomDetails/Winning/Text"), "18.00");
    EXPECT_EQ(joiner->TextOf(Friends + "RoomDetails/Coin/Text").substr(0, 3), "100");
    Snap(*joiner, "private-room-details");

    // A third player whose balance does not cover the fee is stopped at the room's terms.
    ASSERT_TRUE(OpenRoomPanel(*poor, "play_with_friends"));
    ASSERT_TRUE(Press(*poor, Rooms + "JoinRoom"));
    ASSERT_TRUE(poor->WaitForShowing(Friends + "JoinRoom/submit_room_code", 30s));
    poor->Wait(0.6);
    ASSERT_TRUE(poor->Type(Friends + "JoinRoom/RoomCode", code));
    ASSERT_TRUE(Press(*poor, Friends + "JoinRoom/submit_room_code"));
    ASSERT_TRUE(poor->WaitForShowing(Friends + "RoomDetails/play_details"));
    ASSERT_TRUE(Press(*poor, Friends + "RoomDetails/play_details"));
    EXPECT_TRUE(WaitForMatchMessage(*poor, "You dont have sufficient balance to play, please recharge your account."));

    ASSERT_TRUE(Press(*creator, Friends + "RoomCode/play_room_code"));
    ASSERT_TRUE(creator->WaitForShowing("SearchingScreen/Panel/Message"));
    EXPECT_EQ(creator->TextOf("SearchingScreen/Panel/Message"), "Waiting for opponent");
    EXPECT_TRUE(creator->WaitForText("SearchingScreen/Panel/OnlinePlayers", "Online Players : 0"));
    ASSERT_TRUE(Press(*joiner, Friends + "RoomDetails/play_details"));
    ASSERT_TRUE(joiner->WaitForShowing("SearchingScreen/Panel/Message"));

    // The full table starts on the server: each seat's fee leaves its wallet, and the poor player's nothing.
    EXPECT_TRUE(creator->WaitUntil([&] { return MainWalletOf(*creator) == "90"; }, 30s)) << MainWalletOf(*creator);
    EXPECT_TRUE(joiner->WaitUntil([&] { return MainWalletOf(*joiner) == "90"; }, 30s)) << MainWalletOf(*joiner);
    EXPECT_EQ(MainWalletOf(*poor), "5");

    // The two play the room's match to its winner, who alone is paid the prize less the commission.
    const std::string creatorId = ids[creator.get()];
    const std::string joinerId = ids[joiner.get()];
    server::testing::TemporaryFolder tableFolder;
    OnlineTable table(backEnd, tableFolder.Path());
    table.Adopt(std::move(creator), "Asha", creatorId);
    table.Adopt(std::move(joiner), "Ravi", joinerId);
    ASSERT_TRUE(table.WaitUntilSeated()) << table.At(0).lastMatch.dump();
    EXPECT_EQ(table.At(0).lastMatch.value("tableId", ""), table.At(1).lastMatch.value("tableId", ""));
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(8))) << table.At(0).lastMatch.dump();
    platform::Json winners = table.At(0).lastMatch["winners"];
    ASSERT_EQ(winners.size(), 1u);
    const std::string winnerId = winners[0].get<std::string>();
    for (std::size_t i = 0; i < table.Size(); ++i) {
        OnlineTable::Player& player = table.At(i);
        SCOPED_TRACE(player.name);
        EXPECT_EQ(player.lastMatch["winners"], winners);
        EXPECT_EQ(OnlineTable::BoardOf(player.lastMatch), OnlineTable::BoardOf(table.At(0).lastMatch));
        EXPECT_EQ(OnlineTable::BoardDifferences(player), std::vector<std::string>{})
            << OnlineTable::Joined(player.warnings);
        OnlineTable::Wallet after = table.WalletOf(player.userId);
        EXPECT_EQ(after.main, "90");
        EXPECT_EQ(after.win, player.userId == winnerId ? "18" : "0");
    }
    EXPECT_EQ(OnlineTable::BoardOf(table.At(0).lastMatch)[winnerId], (std::vector<int>{57, 57, 57, 57}));
}

TEST_F(LobbyJourneyTest, AFeeAboveTheBalanceIsRefusedAndACoveredOneSearchesWithTheOnlineCount) {
    auto player = PlayerWith("Meera", "0");
    ASSERT_TRUE(Press(*player, "MainMenu/Buttons/online"));
    ASSERT_TRUE(player->WaitForShowing(Selection + "continue"));
    ASSERT_TRUE(player->WaitUntil([&] { return !player->Showing("LoadingScreen"); }));
    Snap(*player, "selection-colour");
    ASSERT_TRUE(Press(*player, Selection + "continue"));
    ASSERT_TRUE(player->WaitForShowing("PlayerSelection/Players"));
    EXPECT_EQ(player->TextOf(Rooms + "Entry/Text"), "10");
    EXPECT_EQ(player->TextOf(Rooms + "Win/Text"), "18.00");
    ASSERT_TRUE(Press(*player, Rooms + "Play"));
    EXPECT_TRUE(player->WaitForMessage("You don't have sufficient balance please add balance to continue"));
    ASSERT_TRUE(player->PressMessageButton("Yes"));
    player->Wait(0.6);
    EXPECT_TRUE(player->Showing(Rooms + "Play")) << "Add Balance only closes the message";

    ASSERT_EQ(backEnd.Admin({"credit", ids[player.get()], "main", "50"}).exitCode, 0);
    player->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    ASSERT_TRUE(OpenRoomPanel(*player, "quick_play"));
    ASSERT_TRUE(Press(*player, "PlayerSelection/Players/2"));
    player->Wait(0.6);
    EXPECT_EQ(player->TextOf(Rooms + "Entry/Text"), "10");
    EXPECT_EQ(player->TextOf(Rooms + "Win/Text"), "36.00");
    Snap(*player, "selection-rooms");
    ASSERT_TRUE(Press(*player, Rooms + "Play"));
    ASSERT_TRUE(player->WaitForShowing("SearchingScreen/Panel/Message", 30s)) << player->MessageText();
    EXPECT_TRUE(player->WaitForText("SearchingScreen/Players/Four/0/Name", "Meera"));
    EXPECT_EQ(player->TextOf("SearchingScreen/Players/Four/1/Name"), "Searching...");
    EXPECT_TRUE(player->WaitForText("SearchingScreen/Panel/OnlinePlayers", "Online Players : 1"));
    Snap(*player, "searching");
}

}  // namespace
