// What the game server counts for the operators' metrics, on virtual time: players connected, tables whose
// match runs, every roll, move and chat line relayed to another player, the money writer's commits, and
// database faults of the game's store work.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace server::game::testing
