#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/game/EngineOptions.h"
#include "server/game/EngineSessionHost.h"
#include "server/game/FrameLink.h"
#include "server/game/GameLoop.h"
#include "server/game/LoopTimer.h"
#include "server/game/SharedPacket.h"
#include "server/net/HttpServer.h"
#include "socketio/EngineIoPacket.h"

namespace server::game {

enum class EngineTransport { Polling, WebSocket };

// One Engine.IO v4 session: its transport (long-polling, WebSocket, or polling being upgraded to a
// WebSocket probe), the packets waiting for the client's next poll, and the heartbeat. Lives on the game
// loop; the server that owns it removes it after OnSessionClosed.
class EngineSession final : public FrameReceiver {
public:
    EngineSession(std::string sid, EngineTransport transport, const EngineOptions& options, GameLoop& loop,
                  EngineSessionHost& host);
    ~EngineSession() override;
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    const std::string& Sid() const { return sid_; }
    EngineTransport Transport() const { return transport_; }
    bool IsClosed() const { return closed_; }

    // The handshake packet: "0" and the session's sid, upgrades, timings and limit.
    std::string OpenPacket() const;
    void StartHeartbeat();

    // Queues or sends one Engine.IO packet; ignored once closed.
    void Send(SharedPacket packet);
    // Ends the session from the server's side: a waiting poll gets the close packet, a WebSocket is closed.
    void Close(std::string_view reason);

    // A long-polling GET: answered at once with what is waiting, or held until something is.
    void Poll(net::Responder respond);
    // A long-polling POST carrying packets.
    void Receive(std::string_view body, net::Responder respond);

    // A WebSocket opened without a sid carries this session from the start.
    void UseWebSocket(std::shared_ptr<FrameLink> link);
    // A WebSocket opened with this session's sid: the probe of an upgrade from polling.
    void BeginUpgrade(std::shared_ptr<FrameLink> link);

    void OnFrame(FrameLink& link, std::string_view text, bool isBinary) override;
    void OnLinkClosed(FrameLink& link) override;

private:
    void HandlePacket(const socketio::EngineIoPacket& packet);
    void FlushPoll();
    void AnswerPoll(std::string body);
    void OnProbeFrame(std::string_view text);
    void CompleteUpgrade();
    void AbandonProbe();
    void SendPing();
    void OnPong();
    void Detach(std::shared_ptr<FrameLink>& link);

    std::string sid_;
    EngineTransport transport_;
    const EngineOptions& options_;
    EngineSessionHost& host_;
    bool closed_ = false;
    std::vector<SharedPacket> queue_;
    std::size_t queuedBytes_ = 0;
    std::optional<net::Responder> pendingPoll_;
    std::shared_ptr<FrameLink> webSocket_;
    std::shared_ptr<FrameLink> probe_;
    bool isProbed_ = false;
    LoopTimer pingTimer_;
    LoopTimer pongTimer_;
    LoopTimer upgradeTimer_;
};

}  // namespace server::game
