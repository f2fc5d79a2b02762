#include "FaultyRelay.h"
#include "OnlineTable.h"
#include "tests/gameserver/GameSocketClient.h"
#include "tests/server/ApiClient.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using platform::Json;

const Json* SeatWith(const Json& match, const std::string& userId) {
    const Json* seats = platform::FindMember(match, "seats");
    if (!seats || !seats->is_array()) return nullptr;
    for (const Json& seat : *seats) {
        if (seat.value("userId", "") == userId) return &seat;
    }
    return nullptr;
}

const Json* OwnSeat(const Json& match) {
    const Json* seats = platform::FindMember(match, "seats");
    if (!seats || !seats->is_array()) return nullptr;
    for (const Json& seat : *seats) {
        if (seat.value("isMe", false)) return &seat;
    }
    return nullptr;
}

// When the test has failed by the time it goes, the table's logs are kept for a person to read, in a folder
// the output names.
class LogsKeptOnFailure {
public:
    explicit LogsKeptOnFailure(OnlineTable& table) : table_(table) {}
    ~LogsKeptOnFailure() {
        if (::testing::Test::HasFailure()) std::printf("the logs are kept in %s\n", table_.KeepLogs().c_str());
    }
    LogsKeptOnFailure(const LogsKeptOnFailure&) = delete;
    LogsKeptOnFailure& operator=(const LogsKeptOnFailure&) = delete;

private:
    OnlineTable& table_;
};

class OnlineFaultJourneyTest : public ::testing::Test {
protected:
    server::testing::TemporaryFolder folder;
};

// One player's connection runs through a relay that cuts it at random moments and holds every packet up
// to half a second. He reconnects after every cut and the match ends as it does for the other: the same
// final board, and no turn of either ran out (a lost move would have cost a life).
TEST_F(OnlineFaultJourneyTest, APlayerBehindACuttingSlowRelayFinishesWithTheSameBoardAndNoLostMove) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    FaultyRelay relay(backEnd.GamePort(), FaultyRelay::Options{500, 4000, 9000, 11});
    ASSERT_NE(relay.Port(), 0);
    OnlineTable table(backEnd, folder.Path());
    LogsKeptOnFailure keeper(table);
    table.SetRoundGameSeconds(0.02);
    ASSERT_EQ(table.AddPlayer("Asha", "9876500041"), "");
    ASSERT_EQ(
        table.AddPlayer("Ravi", "9876500042", "100",
                        {"--set", "SOCKET_BASE_URL=http://127.0.0.1:" + std::to_string(relay.Port()) + "/socket.io/"}),
        "");
    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(15))) << table.At(0).lastMatch.dump() << "\n"
                                                           << table.At(1).lastMatch.dump() << "\n"
                                                           << OnlineTable::Diagnosis(table.At(1));

    EXPECT_GE(relay.Drops(), 20) << "the relay cut the connection too seldom to prove anything";
    OnlineTable::Player& steady = table.At(0);
    OnlineTable::Player& cut = table.At(1);
    std::printf("the relay cut the connection %d times; %d connections went through it; %d plays went again\n",
                relay.Drops(), relay.Connections(), cut.resentPlays);
    // The cut player's board may differ at rest where a cut lost a relayed move; what it was, for a person.
    for (const std::string& difference : OnlineTable::BoardDifferences(cut)) std::printf("%s\n", difference.c_str());
    EXPECT_EQ(steady.resentPlays, 0) << "a connection never cut sends no play twice";
    EXPECT_EQ(OnlineTable::BoardOf(cut.lastMatch), OnlineTable::BoardOf(steady.lastMatch))
        << OnlineTable::Diagnosis(cut);
    EXPECT_EQ(cut.lastMatch["winners"], steady.lastMatch["winners"]);
    EXPECT_EQ(OnlineTable::BoardDifferences(steady), std::vector<std::string>{}) << OnlineTable::Diagnosis(steady);
    for (OnlineTable::Player* player : {&steady, &cut}) {
        for (const Json& seat : player->lastMatch["seats"]) EXPECT_EQ(seat["lives"], 3) << player->name << seat.dump();
    }
    std::string winnerId = steady.lastMatch["winners"][0].get<std::string>();
    EXPECT_EQ(table.WalletOf(steady.userId).main, "90");
    EXPECT_EQ(table.WalletOf(cut.userId).main, "90");
    EXPECT_EQ(table.WalletOf(winnerId).win, "18");
}

// A chat line and a gift at one table show on every device of that table and on none of another table's.
TEST_F(OnlineFaultJourneyTest, ChatLinesAndGiftsReachEverySeatOfTheTableAndNoOtherTable) {
    BackEnd backEnd(OnlineTable::QuickPace(15));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500051"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500052"), "");
    ASSERT_EQ(table.AddPlayer("Meena", "9876500053"), "");
    OnlineTable::Player& asha = table.At(0);
    OnlineTable::Player& ravi = table.At(1);
    OnlineTable::Player& meena = table.At(2);
    ASSERT_EQ(table.Enter(asha, OnlineTable::Classic(2)), "");
    ASSERT_EQ(table.Enter(ravi, OnlineTable::Classic(2)), "");
    ASSERT_EQ(table.Enter(meena, OnlineTable::Classic(2, 0, 1, "50")), "");
    ASSERT_TRUE(table.WaitUntilSeated());

    const Json* ashaSeat = OwnSeat(asha.lastMatch);
    ASSERT_NE(ashaSeat, nullptr);
    ASSERT_TRUE(asha.client->Tap(ashaSeat->value("panelPath", "") + "/Chat"));
    asha.client->Wait(0.6);
    std::string line = asha.client->TextOf("Chat/Panel/Templates/0/Text");
    ASSERT_FALSE(line.empty());
    ASSERT_TRUE(asha.client->Tap("Chat/Panel/Templates/0"));
    // Every game runs on while the line and the gift travel.
    auto untilOn = [&](OnlineTable::Player& watcher, const std::function<bool(const Json&)>& shows) {
        return table.WaitForAll(
            [&](OnlineTable::Player& player) {
                if (&player != &watcher) return true;
                player.lastMatch = player.client->Send(std::string(R"({"match":true})"));
                return shows(player.lastMatch);
            },
            std::chrono::seconds(20));
    };
    EXPECT_TRUE(untilOn(ravi,
                        [&](const Json& match) {
                            const Json* seat = SeatWith(match, asha.userId);
                            return seat && seat->value("bubble", "") == line;
                        }))
        << "Ravi sees Asha's line at her seat: " << ravi.lastMatch.dump();

    ravi.client->Wait(0.4);  // the bubble has grown to its size
    OnlineTable::Snap(*ravi.client, "online-chat");
    const Json* target = SeatWith(ravi.lastMatch, asha.userId);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(ravi.client->Tap(target->value("panelPath", "") + "/Gift"));
    ravi.client->Wait(0.6);
    ASSERT_TRUE(ravi.client->Tap("Gift/Panel/Gifts/rose"));
    EXPECT_TRUE(untilOn(
        asha,
        [&](const Json& match) { return match.value("giftsFlying", Json::array()) == Json::array({"Gift/rose"}); }))
        << "the gift flies on Asha's device: " << asha.lastMatch.dump();

    asha.client->Wait(0.3);  // the gift has grown on its way
    OnlineTable::Snap(*asha.client, "online-gift");

    // The other table heard of neither, while both travelled and after.
    int looks = 0;
    table.WaitForAll(
        [&](OnlineTable::Player& player) {
            if (&player != &meena) return true;
            Json match = player.client->Send(std::string(R"({"match":true})"));
            for (const Json& seat : match["seats"]) EXPECT_EQ(seat.value("bubble", ""), "") << seat.dump();
            EXPECT_EQ(match.value("giftsFlying", Json::array()), Json::array());
            return ++looks >= 50;
        },
        std::chrono::seconds(20));
    EXPECT_GE(looks, 50);
}

// The game server dies in the middle of a match and comes back: the players are told the match is over,
// their games check the dice revealed for it, and they return to the menu; each fee comes back once, and a
// later restart gives nothing more.
TEST_F(OnlineFaultJourneyTest, AGameServerRestartedDuringAMatchRefundsTheTableOnce) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500061"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500062"), "");
    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    bool wasKilled = false;
    std::string feeTaken;
    table.PlayToEnd(std::chrono::minutes(3), [&](int) {
        if (table.At(0).taps + table.At(1).taps < 8) return false;
        feeTaken = table.WalletOf(table.At(0).userId).main;
        backEnd.Kill();
        wasKilled = true;
        return true;
    });
    ASSERT_TRUE(wasKilled);
    EXPECT_EQ(feeTaken, "90") << "the fee was taken at the start";
    ASSERT_TRUE(backEnd.Restart()) << backEnd.Log();
    for (std::size_t i = 0; i < table.Size(); ++i) {
        PlayerClient& client = *table.At(i).client;
        SCOPED_TRACE(table.At(i).name);
        ASSERT_TRUE(
            client.WaitUntil([&] { return OnlineTable::MatchMessageText(client) == "Previous match not found"; },
                             std::chrono::seconds(60)))
            << OnlineTable::MatchMessageText(client);
        // The refunded table's seed is revealed with the answer, and the game checks every face it showed.
        std::string diceLine;
        EXPECT_TRUE(client.WaitUntil(
            [&] {
                for (const std::string& line : client.Logs())
                    if (line.find("SocketController: Dice ") != std::string::npos) diceLine = line;
                return !diceLine.empty();
            },
            std::chrono::seconds(30)));
        EXPECT_NE(diceLine.find("SocketController: Dice verified: "), std::string::npos) << diceLine;
        ASSERT_TRUE(OnlineTable::PressMatchMessageButton(client, "Ok"));
        EXPECT_TRUE(client.WaitForShowing("MainMenu/Buttons/online", std::chrono::seconds(30)));
        EXPECT_EQ(table.WalletOf(table.At(i).userId).main, "100") << "the fee came back";
    }
    backEnd.Stop();
    ASSERT_TRUE(backEnd.Restart());
    for (std::size_t i = 0; i < table.Size(); ++i)
        EXPECT_EQ(table.WalletOf(table.At(i).userId).main, "100") << "and only once";
}

// A player who forges his requests (his own dice face, moves out of turn, another seat's move, a room at a
// fee he has not paid) changes nothing: every forgery is refused, the honest player's board agrees with
// the server's at every rest, and the money moves as for an honest match.
TEST_F(OnlineFaultJourneyTest, ForgedRequestsChangeNothingOnTheServerOrTheOtherBoard) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    server::testing::ApiClient api(backEnd.HttpPort());
    server::testing::TestAccount forger = api.CreateAccount("9876500071", "forger-pass-1");
    ASSERT_FALSE(forger.token.empty());
    ASSERT_EQ(backEnd.Admin({"credit", forger.userId, "main", "100"}).exitCode, 0);
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500072"), "");
    OnlineTable::Player& asha = table.At(0);

    server::game::testing::GameSocketClient socket(backEnd.GamePort());
    ASSERT_EQ(socket.Connect(forger.token).substr(0, 2), "40");
    nlohmann::json join{{"roomId", "classic-2-10"},
                        {"players", "2"},
                        {"gameMode", "Classic"},
                        {"value", "5"},
                        {"userId", forger.userId}};
    socket.Emit("joinRoom", join);
    ASSERT_TRUE(socket.WaitFor("requestRefused").has_value()) << "a room at a fee other than its own";
    join["value"] = "10";
    socket.Emit("joinRoom", join);
    ASSERT_EQ(table.Enter(asha, OnlineTable::Classic(2)), "");

    std::atomic<int> forgeries{0};
    std::atomic<bool> isForgerDone{false};
    std::thread forgerPlays([&] {
        std::string tableId;
        for (int turns = 0; turns < 40;) {
            std::optional<server::game::testing::ReceivedEvent> report =
                socket.WaitFor("playerObject", std::chrono::seconds(30));
            if (!report || !report->argument.is_array()) break;
            const nlohmann::json& seats = report->argument;
            if (seats.empty() || !seats[0].value("isStart", false)) continue;
            tableId = seats[0].value("tableId", "");
            bool isOver = std::any_of(seats.begin(), seats.end(),
                                      [](const nlohmann::json& seat) { return seat.value("isWin", false); });
            if (isOver) break;
            auto own = std::find_if(seats.begin(), seats.end(), [&](const nlohmann::json& seat) {
                return seat.value("userId", "") == forger.userId;
            });
            if (own == seats.end()) break;
            if (!own->value("isturn", false)) {
                // Out of turn: a roll, a move, and a move in the other player's name.
                socket.Emit("diceRoll", {{"tableId", tableId}, {"userId", forger.userId}, {"diceNumber", 6}});
                socket.Emit("moveToken",
                            {{"tableId", tableId}, {"userId", forger.userId}, {"tokenIndex", 0}, {"status", "active"}});
                socket.Emit("moveToken",
                            {{"tableId", tableId}, {"userId", asha.userId}, {"tokenIndex", 0}, {"status", "active"}});
                forgeries += 3;
                continue;
            }
            ++turns;
            int announced = own->value("nextturndice", 1);
            // A face of his own choosing: the server rolls the one it announced.
            socket.Emit("diceRoll",
                        {{"tableId", tableId}, {"userId", forger.userId}, {"diceNumber", announced % 6 + 1}});
            socket.Emit("moveToken",
                        {{"tableId", tableId}, {"userId", forger.userId}, {"tokenIndex", 7}, {"status", "active"}});
            forgeries += 1;
            for (int token = 0; token < 4; ++token) {
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                socket.Emit(
                    "moveToken",
                    {{"tableId", tableId}, {"userId", forger.userId}, {"tokenIndex", token}, {"status", "active"}});
            }
        }
        socket.Emit("leftFromTable", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        isForgerDone = true;
    });
    bool isDone = table.PlayToEnd(std::chrono::minutes(8));
    forgerPlays.join();
    ASSERT_TRUE(isDone) << asha.lastMatch.dump();
    ASSERT_TRUE(isForgerDone);

    int refused = static_cast<int>(std::count_if(socket.Received().begin(), socket.Received().end(),
                                                 [](const auto& event) { return event.name == "requestRefused"; }));
    EXPECT_GE(forgeries.load(), 6);
    EXPECT_GE(refused, forgeries.load()) << "every forgery was refused";
    EXPECT_EQ(OnlineTable::BoardDifferences(asha), std::vector<std::string>{}) << OnlineTable::Joined(asha.warnings);
    std::string winnerId = asha.lastMatch["winners"][0].get<std::string>();
    EXPECT_EQ(table.WalletOf(forger.userId).main, "90") << "the forged join cost nothing, the real one its fee once";
    EXPECT_EQ(table.WalletOf(asha.userId).main, "90");
    EXPECT_EQ(table.WalletOf(winnerId).win, "18");
    const Json* forgerSeat = SeatWith(asha.lastMatch, forger.userId);
    ASSERT_NE(forgerSeat, nullptr);
    for (int position : forgerSeat->value("tokens", std::vector<int>{})) EXPECT_LE(position, 57);
}

}  // namespace
