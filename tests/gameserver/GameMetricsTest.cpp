// What the game server counts for the operators' metrics, on virtual time: players connected, tables whose
// match runs, every roll, move and chat line relayed to another player, the money writer's commits, and
// database faults of the game's store work; and on two nodes of a cluster, each node's share, so that the
// sums over the nodes are the true counts.
#include <gtest/gtest.h>

#include "rules/MoveRules.h"
#include "tests/gameserver/MatchDriver.h"

namespace server::game::testing {
namespace {

constexpr std::int64_t kHundredRupees = 10000;

// The table's rolls the money writer recorded, one write each.
std::uint64_t RecordedRolls(GameWorld& world, const std::string& tableId) {
    auto query = world.Pool().Acquire()->Prepare("SELECT COUNT(*) FROM game_rolls WHERE table_id = ?");
    query.Bind(1, std::string_view(tableId));
    return query.Step() ? static_cast<std::uint64_t>(query.Int(0)) : 0;
}

// Relayed events a connection was sent: those the driver read and those still waiting in the channel.
int RelayedTo(GameWorld& world, const MatchDriver& driver, std::initializer_list<ConnectionId> connections) {
    int count = 0;
    for (const char* name : {"diceResult", "moveTokenResult", "sendMessage"}) {
        const auto found = driver.Received().find(name);
        if (found != driver.Received().end()) count += found->second;
        for (const ConnectionId connection : connections)
            count += static_cast<int>(world.Channel().CountOf(connection, name));
    }
    return count;
}

TEST(GameMetrics, CountConnectionsTheRunningTableItsRelaysAndItsCommits) {
    GameWorld world;
    const auto& game = world.Metrics().Game();
    const auto& store = world.Metrics().Store();
    MatchDriver::Player asha{world.Account("Asha", kHundredRupees), kNoConnection};
    MatchDriver::Player ravi{world.Account("Ravi", kHundredRupees), kNoConnection};
    asha.connection = world.Connect(asha.identity);
    ravi.connection = world.Connect(ravi.identity);
    const ConnectionId ashasSecondDevice = world.Connect(asha.identity);
    EXPECT_EQ(game.connections.Value(), 3);
    world.Disconnect(ashasSecondDevice);
    EXPECT_EQ(game.connections.Value(), 2);

    world.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-2-10", 2, "10.00"));
    EXPECT_EQ(game.tablesRunning.Value(), 0) << "a waiting table is not running";
    world.Send(ravi.connection, "joinRoom", GameWorld::JoinRoom(ravi.identity, "classic-2-10", 2, "10.00"));
    ASSERT_EQ(world.Lobby().TableOf(asha.identity.accountId)->Phase(), TablePhase::Running);
    EXPECT_EQ(game.tablesRunning.Value(), 1);
    const std::string tableId = world.Lobby().TableOf(asha.identity.accountId)->Terms().tableId;
    EXPECT_EQ(RecordedRolls(world, tableId), 1u);
    EXPECT_EQ(store.ledgerCommits.Value(), 2u) << "both fees in one write, then the first roll";
    world.Send(asha.connection, "sendMessage",
               {{"from", ""},
                {"to", std::to_string(ravi.identity.accountId)},
                {"title", "m"},
                {"desc", "hi"},
                {"tableId", tableId},
                {"userId", ""}});
    EXPECT_EQ(game.eventsRelayed.Value(), 1u) << "a chat line reaches the one other player";

    MatchDriver driver(world, {asha, ravi});
    ASSERT_TRUE(driver.PlayToEnd());
    EXPECT_EQ(game.tablesRunning.Value(), 0);
    EXPECT_EQ(game.eventsRelayed.Value(),
              static_cast<std::uint64_t>(RelayedTo(world, driver, {asha.connection, ravi.connection})));
    EXPECT_GT(game.eventsRelayed.Value(), 10u);
    world.Advance(std::chrono::seconds(1));
    // Each write waits for the one before here (the store work runs in line), so each has a flush of its own.
    const std::uint64_t writes = 2 + RecordedRolls(world, tableId);
    EXPECT_GT(writes, 10u);
    EXPECT_EQ(store.ledgerCommits.Value(), writes) << "the fees, every roll, then the prize";
    EXPECT_EQ(store.ledgerFlushes.Value(), writes);
    EXPECT_EQ(store.ledgerCommitLatency.Read().Count(), writes);
    EXPECT_EQ(store.errors.Value(), 0u);
    world.Disconnect(asha.connection);
    world.Disconnect(ravi.connection);
    EXPECT_EQ(game.connections.Value(), 0);
}

TEST(GameMetrics, ComputerPlayersRelayOnlyToTheHumansConnected) {
    GameWorld world;
    const auto& game = world.Metrics().Game();
    MatchDriver::Player asha{world.Account("Asha", kHundredRupees), kNoConnection};
    asha.connection = world.Connect(asha.identity);
    world.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-4-10", 4, "10.00"));
    world.Advance(std::chrono::seconds(world.Settings().tableWaitSeconds + 1));
    ASSERT_EQ(game.tablesRunning.Value(), 1);
    MatchDriver driver(world, {asha});
    ASSERT_TRUE(driver.PlayToEnd());
    EXPECT_EQ(game.tablesRunning.Value(), 0);
    EXPECT_EQ(game.eventsRelayed.Value(), static_cast<std::uint64_t>(RelayedTo(world, driver, {asha.connection})));
    EXPECT_GT(game.eventsRelayed.Value(), 0u);
}

TEST(GameMetrics, ADatabaseFaultOfTheGamesStoreWorkIsCounted) {
    GameWorld world;
    const auto asha = world.Account("Asha", kHundredRupees);
    const ConnectionId connection = world.Connect(asha);
    world.Pool().Acquire()->Execute("ALTER TABLE rooms RENAME TO rooms_gone");
    world.Send(connection, "joinRoom", GameWorld::JoinRoom(asha, "classic-2-10", 2, "10.00"));
    EXPECT_EQ(world.Channel().CountOf(connection, "requestRefused"), 1u);
    EXPECT_EQ(world.Metrics().Store().errors.Value(), 1u);
    EXPECT_EQ(world.Metrics().Game().tablesRunning.Value(), 0);
}

// A player of a cluster's table and the node his socket is on, with the relayed events his socket was sent.
struct NodePlayer {
    GameWorld* node = nullptr;
    MatchDriver::Player player;
    int relayed = 0;
    int chatLines = 0;
};

// Two nodes on one bus, each on a loop of its own: Asha on the first, whose lobby owns their table, and Ravi
// on the second, who plays there through it. The accounts are the owner's: the other node only sends his
// events on and never reads them.
class ClusterMetricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        asha = {&owner, {owner.Account("Asha", kHundredRupees), kNoConnection}};
        ravi = {&other, {owner.Account("Ravi", kHundredRupees), kNoConnection}};
        for (NodePlayer* player : {&asha, &ravi}) {
            player->player.connection = player->node->Connect(player->player.identity);
            Send(*player, "joinRoom", GameWorld::JoinRoom(player->player.identity, "classic-2-10", 2, "10.00"));
        }
        Table* table = owner.Lobby().TableOf(ravi.player.identity.accountId);
        ASSERT_NE(table, nullptr) << "Ravi's join went to the node of the room's waiting table";
        ASSERT_EQ(table->Phase(), TablePhase::Running);
        ASSERT_EQ(other.Lobby().TableCount(), 0u);
        tableId = table->Terms().tableId;
    }

    // Each node's posted work may post to the other's through the bus; runs both until neither has any.
    void Settle() {
        for (;;) {
            const bool ranOwner = owner.Loop().RunNextPosted();
            const bool ranOther = other.Loop().RunNextPosted();
            if (!ranOwner && !ranOther) return;
        }
    }
    void Send(NodePlayer& player, std::string_view event, const nlohmann::json& argument) {
        player.node->Send(player.player.connection, event, argument);
        Settle();
    }
    nlohmann::json ChatLineTo(const NodePlayer& to) const {
        return {{"from", ""},         {"to", std::to_string(to.player.identity.accountId)},
                {"title", "m"},       {"desc", "hi"},
                {"tableId", tableId}, {"userId", ""}};
    }

    // Counts the relays among the events the player's node sent him since the last look; plays his turn
    // when a report names him. The winner's user id, once a report names one.
    std::optional<std::string> ReadAndPlay(NodePlayer& player) {
        std::optional<std::string> winner;
        for (const auto& event : player.node->Channel().Take(player.player.connection)) {
            const bool isChatLine = event.name == "sendMessage";
            if (isChatLine || event.name == "diceResult" || event.name == "moveTokenResult") ++player.relayed;
            if (isChatLine) ++player.chatLines;
            if (winner || event.name != "playerObject") continue;
            if (const auto* seat = Winner(event.argument)) {
                winner = seat->at("userId").get<std::string>();
            } else {
                PlayTurn(player, event.argument);
            }
        }
        return winner;
    }
    void PlayTurn(NodePlayer& player, const nlohmann::json& report) {
        const PlayerIdentity& identity = player.player.identity;
        const auto* seat = SeatOnTurn(report);
        if (!seat || seat->value("userId", std::string()) != std::to_string(identity.accountId)) return;
        const int dice = seat->at("nextturndice");
        Send(player, "diceRoll", GameWorld::DiceRoll(identity, tableId, dice));
        Table* table = owner.Lobby().TableOf(identity.accountId);
        if (!table || table->Phase() != TablePhase::Running) return;
        const auto moves = rules::MoveRules::LegalMoves(table->Board(), table->BoardSeat(table->CurrentSeat()), dice);
        if (!moves.empty()) Send(player, "moveToken", GameWorld::MoveToken(identity, tableId, moves[0].tokenId));
    }
    std::optional<std::string> PlayToEnd() {
        for (int step = 0; step < 20000; ++step) {
            auto winner = ReadAndPlay(asha);
            if (!winner) winner = ReadAndPlay(ravi);
            if (winner) {
                // The relays sent with the last report, to whoever had not read it yet.
                ReadAndPlay(asha);
                ReadAndPlay(ravi);
                return winner;
            }
            owner.Advance(std::chrono::milliseconds(100));
            other.Advance(std::chrono::milliseconds(100));
            Settle();
        }
        return std::nullopt;
    }

    std::shared_ptr<cluster::InProcessBus::Space> bus = cluster::InProcessBus::NewSpace();
    GameWorld owner{bus, "node-1"};
    GameWorld other{bus, "node-2"};
    const metrics::GameMetrics& ownerCounts = owner.Metrics().Game();
    const metrics::GameMetrics& otherCounts = other.Metrics().Game();
    NodePlayer asha;
    NodePlayer ravi;
    std::string tableId;
};

TEST_F(ClusterMetricsTest, EachNodeCountsItsOwnClientsTheRelaysTheyWereSentAndTheTablesItOwns) {
    EXPECT_EQ(ownerCounts.connections.Value(), 1) << "Ravi's stand-in on the owner is not a client's socket";
    EXPECT_EQ(otherCounts.connections.Value(), 1);
    EXPECT_EQ(ownerCounts.tablesRunning.Value(), 1);
    EXPECT_EQ(otherCounts.tablesRunning.Value(), 0);
    Send(asha, "sendMessage", ChatLineTo(ravi));
    Send(ravi, "sendMessage", ChatLineTo(asha));

    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(asha.chatLines, 1);
    EXPECT_EQ(ravi.chatLines, 1);
    EXPECT_GT(ravi.relayed, 10);
    EXPECT_EQ(ownerCounts.eventsRelayed.Value(), static_cast<std::uint64_t>(asha.relayed));
    EXPECT_EQ(otherCounts.eventsRelayed.Value(), static_cast<std::uint64_t>(ravi.relayed))
        << "what reached Ravi is counted by the node holding his socket";
    EXPECT_EQ(ownerCounts.tablesRunning.Value() + otherCounts.tablesRunning.Value(), 0);
    EXPECT_EQ(ownerCounts.connections.Value(), 1);
    EXPECT_EQ(otherCounts.connections.Value(), 1);

    other.Disconnect(ravi.player.connection);
    owner.Disconnect(asha.player.connection);
    Settle();
    EXPECT_EQ(ownerCounts.connections.Value(), 0);
    EXPECT_EQ(otherCounts.connections.Value(), 0);
}

TEST_F(ClusterMetricsTest, ARelayReachingANodeAfterItsClientLeftIsNotCounted) {
    // The owner relays Asha's line at once; it reaches Ravi's node only after his socket closed there.
    owner.Send(asha.player.connection, "sendMessage", ChatLineTo(ravi));
    other.Disconnect(ravi.player.connection);
    Settle();
    ASSERT_EQ(other.Channel().CountOf(ravi.player.connection, "sendMessage"), 1u) << "the line did arrive";
    EXPECT_EQ(otherCounts.eventsRelayed.Value(), 0u);
    EXPECT_EQ(ownerCounts.eventsRelayed.Value(), 0u);
}

}  // namespace
}  // namespace server::game::testing
