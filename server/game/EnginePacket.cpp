/*
 * Turns Engine.IO packets to and from text, a type digit followed by the data: type 4 with "hi" is
 * "4hi".
 */
#include "server/game/EnginePacket.h"

namespace server::game {

std::optional<EnginePacket> EnginePacket::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // The b replaces the type digit and marks a binary message, whose data stays undecoded.
    if (text.front() == 'b') return EnginePacket{EnginePacketType::Message, text.substr(1), true};
    const char digit = text.front();
    if (digit < '0' || digit > '6') return std::nullopt;
    return EnginePacket{static_cast<EnginePacketType>(digit - '0'), text.substr(1), false};
}

std::string EnginePacket::Encode(EnginePacketType type, std::string_view data) {
    std::string text;
    text.reserve(data.size() + 1);
    text.push_back(static_cast<char>('0' + static_cast<int>(type)));
    text.append(data);
    return text;
}

}  // namespace server::game
