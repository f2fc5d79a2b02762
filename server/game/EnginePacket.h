#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server::game {

// Engine.IO v4 packet types, by their digit on the wire.
enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

// One Engine.IO packet: a type digit and its data, as one WebSocket text frame or one record of a
// long-polling body. `data` views the parsed text, which must outlive the packet.
struct EnginePacket {
    EnginePacketType type = EnginePacketType::Noop;
    std::string_view data;
    // A binary message: "b" and base64 over long-polling, a binary frame over WebSocket. The game speaks
    // none, so its data is never decoded.
    bool isBinary = false;

    // Nothing for empty text or an unknown type.
    static std::optional<EnginePacket> Parse(std::string_view text);
    static std::string Encode(EnginePacketType type, std::string_view data = {});
};

}  // namespace server::game
