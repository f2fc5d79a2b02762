#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The packet kinds of the Engine.IO transport session (revision 4), by their wire digit.
enum class EngineIoPacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EngineIoPacketResult;

// One Engine.IO packet as it travels in a WebSocket text frame: the type digit followed by its data.
class EngineIoPacket {
public:
    EngineIoPacket(EngineIoPacketType type, std::string data = {}) : type_(type), data_(std::move(data)) {}

    EngineIoPacketType Type() const { return type_; }
    const std::string& Data() const { return data_; }

    std::string Encode() const;
    // Refuses an empty frame and an unknown type digit; the data is not interpreted here.
    static EngineIoPacketResult Decode(std::string_view frame);

private:
    EngineIoPacketType type_;
    std::string data_;
};

struct EngineIoPacketResult {
    std::optional<EngineIoPacket> packet;
    std::string error;

    bool ok() const { return packet.has_value(); }
};

}  // namespace platform
