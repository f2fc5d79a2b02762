#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "server/game/FrameLink.h"
#include "server/game/GameLoop.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"

namespace server::net {
struct UpgradedConnection;
}

namespace server::game {

// One client's WebSocket (RFC 6455, no extensions), its reads and writes on the listener's I/O threads and
// its frames handed to the game loop. Every frame the loop queues while a write is under way leaves in the
// next write, all together, so a burst of events costs the connection one system call, not one each. The
// FrameLink calls are the game loop's; the socket is only ever touched on its own strand.
class WebSocketLink final : public FrameLink, public std::enable_shared_from_this<WebSocketLink> {
public:
    // Decides on the loop whether an upgrade may go on; the HTTP refusal to write instead, if not.
    using Check = std::function<std::optional<net::HttpResponse>(const net::HttpRequest& request)>;
    // On the loop, with the open link, before any of its frames.
    using Opened = std::function<void(std::shared_ptr<WebSocketLink> link, const net::HttpRequest& request)>;

    // Called on the listener's thread with a connection that asked for a WebSocket.
    static void TakeOver(std::unique_ptr<net::UpgradedConnection> connection, GameLoop& loop,
                         std::size_t maxMessageBytes, Check check, Opened onOpen);

    ~WebSocketLink() override;

    void SetReceiver(FrameReceiver* receiver) override;
    void SendFrame(SharedPacket frame) override;
    void CloseLink() override;
    std::size_t QueuedBytes() const override;

    struct Impl;
    explicit WebSocketLink(std::unique_ptr<Impl> impl);

private:
    void Answer(const std::optional<net::HttpResponse>& refusal, Opened onOpen, net::HttpRequest request);
    void Queue(std::uint8_t opcode, SharedPacket payload);
    void ReadNext();
    void OnBytes(std::size_t count);
    void Flush();
    void SendClose();
    void Finish();
    void Deliver(const std::string& message, bool isBinary);
    void ReportClosed();

    std::unique_ptr<Impl> impl_;
};

}  // namespace server::game
