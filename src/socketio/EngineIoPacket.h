#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace socketio {

// Engine.IO (revision 4) packet types, by their digit on the wire.
enum class EngineIoPacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

// One Engine.IO packet: a type digit and its data, as one WebSocket text frame or one record of a
// long-polling body. `data` views the decoded text, which must outlive the packet.
struct EngineIoPacket {
    EngineIoPacketType type = EngineIoPacketType::Noop;
    std::string_view data;
    // A binary message in text form: "b" and base64, as long-polling carries it (a WebSocket sends a binary
    // frame instead). The game speaks none, so its data is left as it came.
    bool isBinary = false;

    // Nothing for empty text or an unknown type; the data is not interpreted here.
    static std::optional<EngineIoPacket> Decode(std::string_view text);
    static std::string Encode(EngineIoPacketType type, std::string_view data = {});
};

}  // namespace socketio
