#pragma once

#include "platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The packet kinds of Socket.IO (revision 5), by their wire digit.
enum class SocketIoPacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

struct SocketIoPacketResult;

// One Socket.IO packet, the data of an Engine.IO message: type digit, the attachment count of a binary
// packet ("N-"), the namespace unless it is the main one ("/admin,"), the acknowledgement id, then JSON.
class SocketIoPacket {
public:
    static constexpr std::string_view MainNamespace = "/";

    SocketIoPacketType type = SocketIoPacketType::Event;
    std::string nsp{MainNamespace};
    std::optional<std::uint64_t> ackId;
    std::size_t attachments = 0;
    std::optional<Json> data;

    // CONNECT to the main namespace, with the auth object when there is one.
    static SocketIoPacket Connect(std::optional<Json> auth);
    static SocketIoPacket Disconnect();
    // EVENT with the event name and one argument: ["name", argument].
    static SocketIoPacket Event(std::string_view name, const Json& argument);

    std::string Encode() const;
    // Refuses what the protocol does not allow: unknown type, a binary packet without its count, a bad
    // acknowledgement id, data that is not JSON, or data of the wrong shape for the type (a CONNECT with an
    // array, an EVENT without a name or with a reserved one, an ACK without an id).
    static SocketIoPacketResult Decode(std::string_view text);

    // For an EVENT: the event name and the JSON text of the argument array that follows it.
    std::string EventName() const;
    std::string EventArguments() const;
};

struct SocketIoPacketResult {
    std::optional<SocketIoPacket> packet;
    std::string error;

    bool ok() const { return packet.has_value(); }
};

}  // namespace platform
