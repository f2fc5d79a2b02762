#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/game/EngineListener.h"
#include "server/game/EngineOptions.h"
#include "server/game/EngineSession.h"
#include "server/game/FrameLink.h"
#include "server/game/GameLoop.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpServer.h"
#include "server/net/ServerLog.h"

namespace server::game {

// The Engine.IO v4 endpoint: handshakes, long-polling requests, WebSocket sessions and upgrades, and the
// sessions themselves, which it owns. Everything runs on the game loop; the transports post to it.
class EngineServer final : public EngineSessionHost {
public:
    using SessionIds = std::function<std::string()>;

    EngineServer(GameLoop& loop, EngineOptions options, EngineListener& listener, SessionIds newSessionId,
                 net::ServerLog& log);
    ~EngineServer() override;
    EngineServer(const EngineServer&) = delete;
    EngineServer& operator=(const EngineServer&) = delete;

    const EngineOptions& Options() const { return options_; }

    // A request on the Engine.IO path that is not a WebSocket upgrade.
    void HandlePolling(const net::HttpRequest& request, net::Responder respond);
    // Before the WebSocket handshake: the refusal to send instead, or nothing when the request may go on.
    std::optional<net::HttpResponse> CheckWebSocket(const net::HttpRequest& request) const;
    // After the handshake: a new session, or the probe of an upgrade when the query names a session.
    void HandleWebSocket(std::shared_ptr<FrameLink> link, const net::HttpRequest& request);

    EngineSession* Find(std::string_view sid);
    std::size_t SessionCount() const { return sessions_.size(); }
    void CloseAll(std::string_view reason);

    void OnSessionMessage(EngineSession& session, std::string_view data, bool isBinary) override;
    void OnSessionClosed(EngineSession& session, std::string_view reason) override;

private:
    enum class HandshakeError {
        None,
        UnknownTransport,
        UnknownSession,
        BadMethod,
        BadRequest,
        UnsupportedVersion,
        Full
    };

    HandshakeError CheckQuery(const net::HttpRequest& request, std::string_view transport) const;
    static net::HttpResponse Refusal(HandshakeError error);
    EngineSession& Open(EngineTransport transport);
    void Handshake(net::Responder respond);

    GameLoop& loop_;
    EngineOptions options_;
    EngineListener& listener_;
    SessionIds newSessionId_;
    net::ServerLog& log_;
    std::unordered_map<std::string, std::unique_ptr<EngineSession>> sessions_;
};

}  // namespace server::game
