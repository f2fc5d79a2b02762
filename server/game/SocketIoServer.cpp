/*
 * Turns the packets of Engine.IO sessions into connect, disconnect and event calls on the game's
 * listener, and carries the game's packets back. Each session has a Peer in peers_, keyed by sid,
 * which moves from Idle through Authenticating to Connected; a joined peer is also in connected_
 * under its connection id, the key Send uses. The two maps must change together, since connected_
 * holds bare pointers to peers that peers_ owns. Token checks answer through a callback, so
 * OnIdentified looks the peer up again before joining it.
 */
#include "server/game/SocketIoServer.h"

#include "server/game/EngineSession.h"
#include "socketio/EngineIoPacket.h"

namespace server::game {

struct SocketIoServer::Peer {
    Peer(EngineSession& engineSession, GameLoop& loop, const SocketIoOptions& options)
        : session(engineSession), limiter(options.eventsPerSecond, options.eventBurst), connectTimer(loop) {}

    EngineSession& session;
    PeerState state = PeerState::Idle;
    ConnectionId connection = kNoConnection;
    // Counts token checks, so that the answer to an abandoned one can be told from the current
    // one.
    std::uint64_t attempt = 0;
    RateLimiter limiter;
    LoopTimer connectTimer;
};

namespace {

using socketio::SocketIoPacketError;
using socketio::SocketIoPacketType;

SharedPacket SocketIoText(const SocketPacket& packet) {
    return MakePacket(socketio::EngineIoPacket::Encode(socketio::EngineIoPacketType::Message, packet.Encode()));
}

}  // namespace

SocketIoServer::SocketIoServer(GameLoop& loop, IdentityResolver& identities, net::ServerLog& log,
                               SocketIoOptions options, SocketIds newSocketId)
    : loop_(loop), identities_(identities), log_(log), options_(options), newSocketId_(std::move(newSocketId)) {}

SocketIoServer::~SocketIoServer() = default;

void SocketIoServer::OnOpen(EngineSession& session) {
    auto peer = std::make_unique<Peer>(session, loop_, options_);
    // Runs from the opening of the session and stops at a successful join; a refused token does
    // not extend it.
    peer->connectTimer.Start(options_.connectTimeout, [&session] { session.Close("no namespace joined in time"); });
    peers_[session.Sid()] = std::move(peer);
}

void SocketIoServer::OnMessage(EngineSession& session, std::string_view data, bool isBinary) {
    const auto found = peers_.find(session.Sid());
    if (found == peers_.end()) return;
    Peer& peer = *found->second;
    // Every packet counts against the flood limit, before the namespace is joined too.
    if (!peer.limiter.Allow(loop_.Now())) {
        Drop(peer, "packet flood");
        return;
    }
    if (isBinary) {
        Drop(peer, "binary data, which the game never sends");
        return;
    }
    SocketPacket packet;
    if (const auto error = SocketPacket::Decode(data, packet); error != SocketIoPacketError::None) {
        Drop(peer, socketio::DescribeSocketIoPacketError(error));
        return;
    }
    switch (packet.type) {
        case SocketIoPacketType::Connect: OnConnect(peer, packet); return;
        case SocketIoPacketType::Disconnect: OnNamespaceDisconnect(peer); return;
        case SocketIoPacketType::Event: OnEvent(peer, packet); return;
        case SocketIoPacketType::Ack: return;
        case SocketIoPacketType::ConnectError:
        case SocketIoPacketType::BinaryEvent:
        case SocketIoPacketType::BinaryAck: Drop(peer, "a packet type clients do not send"); return;
    }
}

void SocketIoServer::OnConnect(Peer& peer, const SocketPacket& packet) {
    if (packet.nsp != socketio::kMainNamespace) {
        Refuse(peer, packet.nsp, "Invalid namespace");
        return;
    }
    // A second connect while the token is being checked, or after the join, is ignored.
    if (peer.state != PeerState::Idle) return;
    const nlohmann::json* token =
        packet.data && packet.data->is_object() && packet.data->contains("token") ? &packet.data->at("token") : nullptr;
    if (!token || !token->is_string() || token->get_ref<const std::string&>().empty()) {
        Refuse(peer, "/", "Unauthorized");
        return;
    }
    peer.state = PeerState::Authenticating;
    // A client that connects, disconnects and connects again has attempt 2; a late answer to
    // attempt 1 then fails the comparison in OnIdentified.
    const std::uint64_t attempt = ++peer.attempt;
    // The callback holds the sid rather than the peer, which may be destroyed before the answer
    // comes.
    identities_.Identify(token->get<std::string>(),
                         [this, sid = peer.session.Sid(), attempt](std::optional<PlayerIdentity> identity) {
                             OnIdentified(sid, attempt, identity);
                         });
}

void SocketIoServer::OnIdentified(const std::string& sid, std::uint64_t attempt,
                                  const std::optional<PlayerIdentity>& identity) {
    const auto found = peers_.find(sid);
    if (found == peers_.end()) return;
    Peer& peer = *found->second;
    if (peer.attempt != attempt || peer.state != PeerState::Authenticating || peer.session.IsClosed()) return;
    if (!identity) {
        // Back to Idle, so the client may try another token on the same session.
        peer.state = PeerState::Idle;
        Refuse(peer, "/", "Unauthorized");
        return;
    }
    peer.state = PeerState::Connected;
    peer.connection = nextConnection_++;
    peer.connectTimer.Cancel();
    connected_[peer.connection] = &peer;
    // The connect reply goes out before the game hears of the player, so it precedes whatever the
    // game sends in OnConnected.
    peer.session.Send(SocketIoText(SocketPacket::Connect(nlohmann::json{{"sid", newSocketId_()}})));
    if (listener_) listener_->OnConnected(peer.connection, *identity);
}

void SocketIoServer::OnNamespaceDisconnect(Peer& peer) {
    // A disconnect during the token check cancels the join: OnIdentified then finds the peer no
    // longer Authenticating.
    if (peer.state != PeerState::Connected) {
        peer.state = PeerState::Idle;
        return;
    }
    // Ids come from a counter, so a later join on this session gets a new one. The id is copied
    // because the peer's own is cleared before the game is told.
    const ConnectionId connection = peer.connection;
    connected_.erase(connection);
    peer.state = PeerState::Idle;
    peer.connection = kNoConnection;
    if (listener_) listener_->OnDisconnected(connection);
}

void SocketIoServer::OnEvent(Peer& peer, const SocketPacket& packet) {
    // Events before the namespace is joined are dropped, as a refused connect leaves the client free to send.
    if (peer.state != PeerState::Connected || packet.nsp != socketio::kMainNamespace) return;
    if (listener_) listener_->OnEvent(peer.connection, packet.EventName(), packet.EventArgument());
}

void SocketIoServer::Refuse(Peer& peer, std::string_view nsp, std::string_view message) {
    peer.session.Send(SocketIoText(SocketPacket::ConnectError(nsp, message)));
}

void SocketIoServer::Drop(Peer& peer, std::string_view why) {
    log_.Write("game: session closed: " + std::string(why));
    peer.session.Close(why);
}

void SocketIoServer::OnClose(EngineSession& session, std::string_view) {
    const auto found = peers_.find(session.Sid());
    if (found == peers_.end()) return;
    // Taking ownership keeps the peer alive after its map entry is gone, as its state and
    // connection are still read below.
    std::unique_ptr<Peer> peer = std::move(found->second);
    peers_.erase(found);
    if (peer->state != PeerState::Connected) return;
    connected_.erase(peer->connection);
    if (listener_) listener_->OnDisconnected(peer->connection);
}

void SocketIoServer::Send(ConnectionId connection, const SharedPacket& packet) {
    const auto found = connected_.find(connection);
    // A packet for a connection that has already gone is dropped silently.
    if (found == connected_.end()) return;
    found->second->session.Send(packet);
}

}  // namespace server::game
