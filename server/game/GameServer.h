#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/auth/SessionTokens.h"
#include "server/common/Clock.h"
#include "server/game/ClusterNode.h"
#include "server/game/EngineOptions.h"
#include "server/game/GameSettings.h"
#include "server/game/SocketIoServer.h"
#include "server/metrics/ServerMetrics.h"
#include "server/net/ServerLog.h"
#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"

namespace server::game {

struct GameServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 3012;  // 0 picks a free port; Port() tells which
    // Threads of the HTTP listener: long-polling requests, and the reads and writes of every WebSocket.
    int listenerThreads = 2;
    int storeThreads = 4;
    EngineOptions engine;
    SocketIoOptions socketIo;
    GameSettings settings;
    // Where the nodes of a cluster meet ("HOST:PORT" or a socket path); empty: a single process, whose
    // lobby holds every table and which refunds the last run's running tables as it starts.
    std::string redis;
    ClusterOptions cluster;
};

// What the game server borrows from the rest of the back end.
struct GameServerParts {
    store::ConnectionPool& pool;
    store::GroupCommitter& money;
    const auth::SessionTokens& sessions;
    const Clock& clock;
    net::ServerLog& log;
    metrics::ServerMetrics& metrics;
};

// The real-time game server: Socket.IO over Engine.IO (long-polling, WebSocket, and the upgrade) on its own
// HTTP listener, and the game authority behind it, all on one game loop thread.
class GameServer {
public:
    GameServer(GameServerOptions options, GameServerParts parts);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Refunds the tables the last run left running (in a cluster: those whose node's lease ran out, from
    // then on), then listens; the error text when it cannot.
    [[nodiscard]] std::optional<std::string> Start();
    std::uint16_t Port() const;
    // The tables refunded by Start.
    const std::vector<std::string>& RefundedTables() const;
    // Closes every connection and stops; idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::game
