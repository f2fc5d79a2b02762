#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "server/cluster/ClusterBus.h"
#include "server/game/GameBackOffice.h"
#include "server/game/GameLobby.h"
#include "server/game/LoopTimer.h"
#include "server/game/PlayerChannel.h"
#include "server/game/SocketIoListener.h"
#include "server/game/TableDirectory.h"
#include "server/metrics/GameMetrics.h"
#include "server/net/ServerLog.h"

namespace server::game {

struct ClusterOptions {
    std::string nodeId;
    // How long a node's claim on its tables outlives its last renewal; a dead node's tables are refunded
    // by another node after it runs out.
    std::chrono::milliseconds lease{5000};
};

// One game-server node among several that share matchmaking through the bus. It stands between the
// Socket.IO layer and the local lobby: an event of a player whose table (or the room's waiting table, or the
// private room he names) lives on another node goes there, and that node's lobby treats the player as one
// more connection, whose packets come back here through the bus. It keeps the bus told of the tables here
// (leases renewed), answers the online counts for the whole cluster, and refunds, exactly once, the running
// tables of a node whose lease ran out. Lives on the game loop.
class ClusterNode final : public SocketIoListener, public PlayerChannel, public TableDirectory {
public:
    ClusterNode(GameLoop& loop, cluster::ClusterBus& bus, PlayerChannel& localChannel, GameBackOffice& backOffice,
                ClusterOptions options, net::ServerLog& log, metrics::GameMetrics& metrics);
    ~ClusterNode() override;
    ClusterNode(const ClusterNode&) = delete;
    ClusterNode& operator=(const ClusterNode&) = delete;

    // Subscribes and starts the renewals; the lobby is the one whose channel is this node.
    void Start(GameLobby& lobby);
    // Gives the node's leases up, so that nobody waits for them to run out; on the loop.
    void Stop();

    void OnConnected(ConnectionId connection, const PlayerIdentity& identity) override;
    void OnDisconnected(ConnectionId connection) override;
    void OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) override;

    void Send(ConnectionId connection, const SharedPacket& packet) override;
    bool Relay(ConnectionId connection, const SharedPacket& packet) override;

    void OnTableCreated(const std::string& tableId) override;
    void OnTableClosed(const std::string& tableId) override;
    void OnWaitingTable(const std::string& roomId, const std::string& tableId) override;
    void OnWaitingTableGone(const std::string& roomId, const std::string& tableId) override;
    void OnSeatTaken(std::int64_t accountId, const std::string& tableId) override;
    void OnSeatReleased(std::int64_t accountId, const std::string& tableId) override;

private:
    struct Event {
        std::string name;
        nlohmann::json argument;
    };
    struct LocalPlayer {
        PlayerIdentity identity;
        // Where its events go: empty for this node.
        std::string routeNode;
        std::uint64_t sequence = 0;
        // Events that wait while the bus is asked where the first of them belongs.
        bool isResolving = false;
        std::deque<Event> waiting;
    };
    struct RemotePlayer {
        std::string node;
        ConnectionId connection = kNoConnection;
        std::int64_t accountId = 0;
        std::uint64_t lastSequence = 0;
        std::chrono::steady_clock::time_point lastEvent;
    };
    // A table and the node that owns it, as the bus stores them ("TABLE NODE").
    struct Placement {
        std::string tableId;
        std::string node;
    };

    void Dispatch(ConnectionId connection, Event event);
    void Resolve(ConnectionId connection, const Event& event);
    void Decided(ConnectionId connection, const std::string& node);
    void Forward(ConnectionId connection, LocalPlayer& player, const Event& event);
    void AnswerOnlineCount(ConnectionId connection);

    void OnMessage(const std::string& message);
    void OnPacket(std::string_view message, bool isRelayed);
    void OnRemoteEvent(const nlohmann::json& message);
    void OnRemoteGone(const nlohmann::json& message);
    void OnReleased(const nlohmann::json& message);
    void DropRemote(ConnectionId virtualConnection);
    void ReleaseIdleRemotes();

    void Heartbeat();
    void OnNodesListed(const std::map<std::string, std::string>& online);
    void ScanForLostTables();
    void SettleLostTable(const std::string& tableId);

    bool IsLive(const std::string& node) const;
    std::string Channel(const std::string& node) const { return "quilla:node:" + node; }
    std::string Placed(const std::string& tableId) const { return tableId + " " + options_.nodeId; }
    static std::optional<Placement> ReadPlacement(const std::optional<std::string>& value);
    std::string OwnCounts() const;

    GameLoop& loop_;
    cluster::ClusterBus& bus_;
    PlayerChannel& local_;
    GameBackOffice& backOffice_;
    ClusterOptions options_;
    net::ServerLog& log_;
    metrics::GameMetrics& metrics_;
    GameLobby* lobby_ = nullptr;
    std::unordered_map<ConnectionId, LocalPlayer> locals_;
    std::unordered_map<std::int64_t, int> localAccounts_;
    std::unordered_map<ConnectionId, RemotePlayer> remotes_;
    std::map<std::pair<std::string, ConnectionId>, ConnectionId> virtualOf_;
    ConnectionId nextVirtual_;
    // What this node holds, put again at every heartbeat, so that a Redis that lost its memory has it back.
    std::unordered_set<std::string> tables_;
    std::unordered_map<std::int64_t, std::string> seats_;
    std::unordered_map<std::string, std::string> waiting_;
    // The other nodes heard of within the last lease, with their counts ("ONLINE PRIVATE") and when they
    // were last listed or sent an event: a node missing from one listing (Redis restarted, its key not put
    // again yet) is still alive, and so is one whose players' events arrive before its first listing here.
    std::map<std::string, std::string> nodes_;
    std::map<std::string, std::chrono::steady_clock::time_point> lastHeard_;
    std::unordered_set<std::string> settling_;
    // The counts put at the last heartbeat, which a clean stop deletes.
    std::string lastCounts_;
    LoopTimer heartbeat_;
    LoopTimer scan_;
    bool isStarted_ = false;
    // Bus answers come back later; this tells them whether the node is still there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server::game
