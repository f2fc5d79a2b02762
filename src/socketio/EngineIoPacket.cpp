/*
 * Converts between Engine.IO text and packets by the leading character alone; Decode only views
 * its input, while Encode builds a new string.
 */
#include "socketio/EngineIoPacket.h"

namespace socketio {

std::optional<EngineIoPacket> EngineIoPacket::Decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == 'b') return EngineIoPacket{EngineIoPacketType::Message, text.substr(1), true};
    const char digit = text.front();
    // Past this check the cast below yields a named enumerator, since '6' maps to Noop, the last
    // one.
    if (digit < '0' || digit > '6') return std::nullopt;
    return EngineIoPacket{static_cast<EngineIoPacketType>(digit - '0'), text.substr(1), false};
}

std::string EngineIoPacket::Encode(EngineIoPacketType type, std::string_view data) {
    std::string text;
    text.reserve(data.size() + 1);
    text.push_back(static_cast<char>('0' + static_cast<int>(type)));
    text.append(data);
    return text;
}

}  // namespace socketio
