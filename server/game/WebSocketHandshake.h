#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/net/HttpRequest.h"

namespace server::game {

// The server's half of the WebSocket opening handshake (RFC 6455): whether an upgrade request may be
// answered, and the answer. No extension is agreed, so frames are never compressed.
class WebSocketHandshake {
public:
    WebSocketHandshake() = delete;

    // Why the request is not a WebSocket opening; nothing when it is one.
    [[nodiscard]] static std::optional<std::string> Check(const net::HttpRequest& request);
    // Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
    static std::string AcceptKey(std::string_view key);
    // The 101 answer to a request that passed Check.
    static std::string SwitchingProtocols(const net::HttpRequest& request);
};

}  // namespace server::game
