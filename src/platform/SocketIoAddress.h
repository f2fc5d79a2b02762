#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct SocketIoAddressResult;

// Where the WebSocket of a Socket.IO server is: the game's address setting ("http://127.0.0.1:3012/socket.io/")
// turned into the host, the port and the request target of the Engine.IO WebSocket transport.
class SocketIoAddress {
public:
    std::string host;  // without brackets for an IPv6 literal
    std::string port;
    std::string path;  // ends with '/'

    // "/socket.io/?EIO=4&transport=websocket"
    std::string Target() const;
    // What the Host header carries: "127.0.0.1:3012", "[::1]:3012".
    std::string HostHeader() const;

    // Accepts http:// and ws:// addresses with an optional port (80 by default) and path ("/socket.io/" when
    // there is none). Refuses secure schemes (this client speaks no TLS), queries, fragments, user info and
    // malformed hosts or ports.
    static SocketIoAddressResult Parse(std::string_view address);
};

struct SocketIoAddressResult {
    std::optional<SocketIoAddress> address;
    std::string error;

    bool ok() const { return address.has_value(); }
};

}  // namespace platform
