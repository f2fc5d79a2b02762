/*
 * Converts packets to and from text frames whose first character is the type digit, so a Message
 * with data "hi" travels as "4hi".
 */
#include "platform/EngineIoPacket.h"

namespace platform {

std::string EngineIoPacket::Encode() const {
    std::string frame(1, static_cast<char>('0' + static_cast<int>(type_)));
    frame += data_;
    return frame;
}

EngineIoPacketResult EngineIoPacket::Decode(std::string_view frame) {
    if (frame.empty()) return {std::nullopt, "empty Engine.IO packet"};
    char digit = frame.front();
    // This range must match the enum's values, since the cast below checks nothing.
    if (digit < '0' || digit > '6') return {std::nullopt, "unknown Engine.IO packet type"};
    auto type = static_cast<EngineIoPacketType>(digit - '0');
    return {EngineIoPacket(type, std::string(frame.substr(1))), ""};
}

}  // namespace platform
