/*
 * Routes Engine.IO requests either to a new session or to the one their sid names. Long-polling
 * requests enter through HandlePolling; a WebSocket passes CheckWebSocket first and reaches
 * HandleWebSocket once its handshake is done, and all three rely on CheckQuery's verdict. Open
 * puts a session into sessions_ and starts its heartbeat; from then on its messages and its end
 * come back through OnSessionMessage and OnSessionClosed and go on to the listener. A closed
 * session stays in the map until a job posted to the loop erases it.
 */
#include "server/game/EngineServer.h"

#include <vector>

namespace server::game {

EngineServer::EngineServer(GameLoop& loop, EngineOptions options, EngineListener& listener, SessionIds newSessionId,
                           net::ServerLog& log)
    : loop_(loop), options_(options), listener_(listener), newSessionId_(std::move(newSessionId)), log_(log) {}

// sessions_ is the last member, so it is destroyed first, while options_, which the sessions hold
// by reference, still exists. The sessions' destructors close their links and answer held polls,
// but the listener hears no OnClose from them; that takes a CloseAll beforehand.
EngineServer::~EngineServer() = default;

// The first failed check decides: EIO=3 with an unknown sid gives UnsupportedVersion. The session
// limit applies only without a sid, so a full server goes on serving the sessions it has.
EngineServer::HandshakeError EngineServer::CheckQuery(const net::HttpRequest& request,
                                                      std::string_view transport) const {
    if (request.QueryParameter("EIO") != "4") return HandshakeError::UnsupportedVersion;
    if (request.QueryParameter("transport") != transport) return HandshakeError::UnknownTransport;
    const auto sid = request.QueryParameter("sid");
    if (!sid) return sessions_.size() >= options_.maxSessions ? HandshakeError::Full : HandshakeError::None;
    const auto found = sessions_.find(*sid);
    // A closed session waiting to be erased counts as unknown, so after a verdict of None the
    // callers can use sessions_.at(*sid) and get an open session.
    if (found == sessions_.end() || found->second->IsClosed()) return HandshakeError::UnknownSession;
    return HandshakeError::None;
}

net::HttpResponse EngineServer::Refusal(HandshakeError error) {
    switch (error) {
        case HandshakeError::UnknownTransport:
            return net::HttpResponse::Json(400, R"({"code":0,"message":"Transport unknown"})");
        case HandshakeError::UnknownSession:
            return net::HttpResponse::Json(400, R"({"code":1,"message":"Session ID unknown"})");
        case HandshakeError::BadMethod:
            return net::HttpResponse::Json(400, R"({"code":2,"message":"Bad handshake method"})");
        case HandshakeError::UnsupportedVersion:
            return net::HttpResponse::Json(400, R"({"code":5,"message":"Unsupported protocol version"})");
        case HandshakeError::Full: return net::HttpResponse::Json(503, R"({"code":3,"message":"Server is full"})");
        case HandshakeError::BadRequest:
        case HandshakeError::None: break;
    }
    return net::HttpResponse::Json(400, R"({"code":3,"message":"Bad request"})");
}

void EngineServer::HandlePolling(const net::HttpRequest& request, net::Responder respond) {
    const auto error = CheckQuery(request, "polling");
    if (error == HandshakeError::Full)
        log_.Write("game: new session refused, " + std::to_string(sessions_.size()) + " open");
    if (error != HandshakeError::None) {
        respond(Refusal(error));
        return;
    }
    const auto sid = request.QueryParameter("sid");
    if (!sid) {
        if (request.method != "GET") {
            respond(Refusal(HandshakeError::BadMethod));
            return;
        }
        Handshake(std::move(respond));
        return;
    }
    EngineSession& session = *sessions_.at(*sid);
    if (request.method == "GET") {
        session.Poll(std::move(respond));
    } else if (request.method == "POST") {
        session.Receive(request.body, std::move(respond));
    } else {
        respond(Refusal(HandshakeError::BadRequest));
    }
}

void EngineServer::Handshake(net::Responder respond) {
    EngineSession& session = Open(EngineTransport::Polling);
    // The handshake is answered before OnOpen, so whatever the listener sends from there is queued
    // and leaves with the client's next poll, never ahead of the open packet.
    respond(net::HttpResponse::Bytes(200, "text/plain; charset=UTF-8", session.OpenPacket()));
    listener_.OnOpen(session);
}

std::optional<net::HttpResponse> EngineServer::CheckWebSocket(const net::HttpRequest& request) const {
    const auto error = CheckQuery(request, "websocket");
    if (error == HandshakeError::None) return std::nullopt;
    return Refusal(error);
}

void EngineServer::HandleWebSocket(std::shared_ptr<FrameLink> link, const net::HttpRequest& request) {
    // Checked a second time because the session may have closed, or the last free place been
    // taken, since CheckWebSocket let the request through.
    if (CheckQuery(request, "websocket") != HandshakeError::None) {
        link->CloseLink();
        return;
    }
    if (const auto sid = request.QueryParameter("sid")) {
        sessions_.at(*sid)->BeginUpgrade(std::move(link));
        return;
    }
    EngineSession& session = Open(EngineTransport::WebSocket);
    // The link is copied, not moved, because the open packet is sent on it next; that packet must
    // also precede anything OnOpen sends.
    session.UseWebSocket(link);
    link->SendFrame(MakePacket(session.OpenPacket()));
    listener_.OnOpen(session);
}

EngineSession& EngineServer::Open(EngineTransport transport) {
    // Draws again until the id is unused, since emplace would drop a session whose key exists and
    // leave `opened` dangling. The reference outlives a rehash because the map holds pointers.
    std::string sid = newSessionId_();
    while (sessions_.contains(sid)) sid = newSessionId_();
    auto session = std::make_unique<EngineSession>(sid, transport, options_, loop_, *this);
    EngineSession& opened = *session;
    sessions_.emplace(std::move(sid), std::move(session));
    opened.StartHeartbeat();
    return opened;
}

EngineSession* EngineServer::Find(std::string_view sid) {
    const auto found = sessions_.find(std::string(sid));
    return found == sessions_.end() ? nullptr : found->second.get();
}

// Collects the pointers first, so that a listener reacting to OnClose cannot disturb a walk over
// the map. They stay valid throughout, as closing only posts the erase.
void EngineServer::CloseAll(std::string_view reason) {
    std::vector<EngineSession*> open;
    for (auto& [sid, session] : sessions_) open.push_back(session.get());
    for (EngineSession* session : open) session->Close(reason);
}

void EngineServer::OnSessionMessage(EngineSession& session, std::string_view data, bool isBinary) {
    listener_.OnMessage(session, data, isBinary);
}

// Until the posted erase runs, Find still returns the session and it still counts towards
// maxSessions.
void EngineServer::OnSessionClosed(EngineSession& session, std::string_view reason) {
    listener_.OnClose(session, reason);
    // The session is still on the call stack; it goes once the loop is back here.
    loop_.Post([this, sid = session.Sid()] { sessions_.erase(sid); });
}

}  // namespace server::game
