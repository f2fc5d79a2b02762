#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct EngineIoHandshakeResult;

// What the server announces in its Engine.IO open packet: the session id and the heartbeat it will keep.
class EngineIoHandshake {
public:
    std::string sid;
    std::chrono::milliseconds pingInterval{0};
    std::chrono::milliseconds pingTimeout{0};
    std::size_t maxPayload = 0;  // 0 when the server names none

    // How long a client waits for the next ping before it takes the connection as lost.
    std::chrono::milliseconds SilenceLimit() const { return pingInterval + pingTimeout; }

    // Reads the open packet's data; refuses text that is not an object with a text `sid` and positive whole
    // numbers of milliseconds for `pingInterval` and `pingTimeout`.
    static EngineIoHandshakeResult Parse(std::string_view data);
};

struct EngineIoHandshakeResult {
    std::optional<EngineIoHandshake> handshake;
    std::string error;

    bool ok() const { return handshake.has_value(); }
};

}  // namespace platform
