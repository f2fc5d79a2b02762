#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "server/game/FrameLink.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"

namespace boost::asio {
class io_context;
}

namespace server::net {
struct UpgradedConnection;
}

namespace server::game {

// One WebSocket connection of a client, on the game loop's io_context: text frames in order both ways, a
// bound on the message size, and a close that sends what is queued first. The only place of the game
// server that speaks WebSocket (Boost.Beast), so that its heavy headers stay in one file.
class WebSocketLink final : public FrameLink, public std::enable_shared_from_this<WebSocketLink> {
public:
    // Decides on the loop whether an upgrade may go on; the HTTP refusal to write instead, if not.
    using Check = std::function<std::optional<net::HttpResponse>(const net::HttpRequest& request)>;
    using Opened = std::function<void(std::shared_ptr<WebSocketLink> link, const net::HttpRequest& request)>;

    // Called on the listener's thread: moves the connection's socket onto `context`, then there asks
    // `check`, answers the handshake (or writes the refusal) and hands the open link to `onOpen`.
    static void TakeOver(std::unique_ptr<net::UpgradedConnection> connection, boost::asio::io_context& context,
                         std::size_t maxMessageBytes, Check check, Opened onOpen);

    ~WebSocketLink() override;

    void SetReceiver(FrameReceiver* receiver) override;
    void SendFrame(SharedPacket frame) override;
    void CloseLink() override;
    std::size_t QueuedBytes() const override;

    struct Impl;
    explicit WebSocketLink(std::unique_ptr<Impl> impl);

private:
    void ReadNext();
    void WriteNext();
    void Finish();

    std::unique_ptr<Impl> impl_;
};

}  // namespace server::game
