#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/ComputerOpponent.h"
#include "rules/SeededRandomSource.h"
#include "server/auth/SessionTokens.h"
#include "server/cluster/InProcessBus.h"
#include "server/common/Clock.h"
#include "server/game/ClusterNode.h"
#include "server/game/GameBackOffice.h"
#include "server/game/GameLobby.h"
#include "server/game/GameSettings.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/ServerLog.h"
#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"
#include "server/store/Ledger.h"
#include "tests/gameserver/ManualGameLoop.h"
#include "tests/gameserver/RecordingChannel.h"
#include "tests/gameserver/ScriptedDice.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/TestStore.h"

namespace server::game::testing {

// The game authority on virtual time with a real database: accounts with money, the lobby and its
// tables, the store work run in line so every step happens in order, and every event sent recorded.
// Made with a bus space, it is one node of a cluster: its players' events pass through its ClusterNode,
// and another world on the same space is another node, on a loop of its own.
class GameWorld {
public:
    explicit GameWorld(GameSettings settings = QuickSettings());
    GameWorld(std::shared_ptr<cluster::InProcessBus::Space> cluster, const std::string& nodeId,
              GameSettings settings = QuickSettings());
    ~GameWorld();

    // Short waits, so that tests advance a few seconds rather than minutes.
    static GameSettings QuickSettings();

    // An account with this much deposited in its main wallet, through a paid order as the payment page makes.
    PlayerIdentity Account(const std::string& name, std::int64_t mainPaise);
    // An operator's credit, recorded as the admin command records it.
    void Credit(std::int64_t accountId, store::Wallet wallet, std::int64_t paise);
    // A purchase from the shop, paid as the shop pays it (main, then bonus, then winnings).
    void Buy(std::int64_t accountId, const std::string& itemId);
    ConnectionId Connect(const PlayerIdentity& player);
    void Disconnect(ConnectionId connection);
    void Send(ConnectionId connection, std::string_view event, const nlohmann::json& argument);
    void Advance(std::chrono::milliseconds span) { loop_.Advance(span); }

    // The requests as the game client builds them.
    static nlohmann::json JoinRoom(const PlayerIdentity& player, const std::string& roomId, int players,
                                   const std::string& value);
    static nlohmann::json DiceRoll(const PlayerIdentity& player, const std::string& tableId, int diceNumber);
    static nlohmann::json MoveToken(const PlayerIdentity& player, const std::string& tableId, int tokenIndex);

    store::Balances Balances(std::int64_t accountId);
    std::int64_t LedgerCount(const std::string& kind, const std::string& reference);

    GameLobby& Lobby() { return *lobby_; }
    ManualGameLoop& Loop() { return loop_; }
    const GameSettings& Settings() const { return settings_; }
    RecordingChannel& Channel() { return channel_; }
    ScriptedDice& Dice() { return dice_; }
    const std::string& DbPath() const { return dbPath_; }
    store::ConnectionPool& Pool() { return *pool_; }
    GameBackOffice& BackOffice() { return *backOffice_; }
    const auth::SessionTokens& Sessions() const { return *sessions_; }
    ManualClock& Clock() { return clock_; }
    const std::vector<std::string>& LogLines() const { return logLines_; }
    metrics::ServerMetrics& Metrics() { return metrics_; }

private:
    void OpenLobby(PlayerChannel& channel);

    server::testing::TemporaryFolder folder_;
    testsupport::TestStore store_{folder_.Path()};
    std::string dbPath_;
    GameSettings settings_;
    ManualClock clock_{1'800'000'000};
    std::vector<std::string> logLines_;
    net::ServerLog log_;
    // Before the money writer and the lobby, which count into it.
    metrics::ServerMetrics metrics_;
    std::unique_ptr<store::ConnectionPool> pool_;
    std::unique_ptr<store::GroupCommitter> money_;
    std::unique_ptr<auth::SessionTokens> sessions_;
    ManualGameLoop loop_;
    RecordingChannel channel_;
    ScriptedDice dice_;
    rules::SeededRandomSource random_{7};
    rules::ComputerOpponent opponent_;
    std::unique_ptr<GameBackOffice> backOffice_;
    std::unique_ptr<GameLobby> lobby_;
    std::unique_ptr<cluster::InProcessBus> bus_;
    std::unique_ptr<ClusterNode> node_;
    // Where the players' connections and events arrive: the node of a cluster, or else the lobby.
    SocketIoListener* front_ = nullptr;
    std::string tablePrefix_ = "T";
    ConnectionId nextConnection_ = 1;
    int nextTable_ = 1;
    int nextMobile_ = 0;
    int nextOrder_ = 1;
};

}  // namespace server::game::testing
