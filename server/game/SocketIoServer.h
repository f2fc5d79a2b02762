#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/game/EngineListener.h"
#include "server/game/GameLoop.h"
#include "server/game/IdentityResolver.h"
#include "server/game/LoopTimer.h"
#include "server/game/PlayerChannel.h"
#include "server/game/RateLimiter.h"
#include "server/game/SocketIoListener.h"
#include "server/net/ServerLog.h"
#include "socketio/SocketIoPacket.h"

namespace server::game {

// A client's packet, its data read into the JSON type the game's handlers take.
using SocketPacket = socketio::SocketIoPacket<nlohmann::json>;

struct SocketIoOptions {
    // A session that has not joined the main namespace within this is closed.
    std::chrono::milliseconds connectTimeout{45000};
    // Packets per connection: the game client sends at most one event every 0.2 s; a burst far beyond
    // that is a flood.
    double eventsPerSecond = 20;
    double eventBurst = 60;
};

// Socket.IO v5 on top of the Engine.IO sessions: the main namespace only, joined with the session token in
// the connect payload ({"token": ...}) and refused with CONNECT_ERROR without a live one; events go to the
// game, which sends back through PlayerChannel. A malformed packet or a flood closes the session.
class SocketIoServer final : public EngineListener, public PlayerChannel {
public:
    using SocketIds = std::function<std::string()>;

    SocketIoServer(GameLoop& loop, IdentityResolver& identities, net::ServerLog& log, SocketIoOptions options,
                   SocketIds newSocketId);
    ~SocketIoServer() override;
    SocketIoServer(const SocketIoServer&) = delete;
    SocketIoServer& operator=(const SocketIoServer&) = delete;

    // The game; set once before the first session opens.
    void SetListener(SocketIoListener& listener) { listener_ = &listener; }

    void OnOpen(EngineSession& session) override;
    void OnMessage(EngineSession& session, std::string_view data, bool isBinary) override;
    void OnClose(EngineSession& session, std::string_view reason) override;

    void Send(ConnectionId connection, const SharedPacket& packet) override;
    std::size_t ConnectionCount() const { return connected_.size(); }

private:
    enum class PeerState { Idle, Authenticating, Connected };
    struct Peer;

    void OnConnect(Peer& peer, const SocketPacket& packet);
    void OnIdentified(const std::string& sid, std::uint64_t attempt, const std::optional<PlayerIdentity>& identity);
    void OnNamespaceDisconnect(Peer& peer);
    void OnEvent(Peer& peer, const SocketPacket& packet);
    void Refuse(Peer& peer, std::string_view nsp, std::string_view message);
    void Drop(Peer& peer, std::string_view why);

    GameLoop& loop_;
    IdentityResolver& identities_;
    net::ServerLog& log_;
    SocketIoOptions options_;
    SocketIds newSocketId_;
    SocketIoListener* listener_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Peer>> peers_;
    std::unordered_map<ConnectionId, Peer*> connected_;
    ConnectionId nextConnection_ = 1;
};

}  // namespace server::game
