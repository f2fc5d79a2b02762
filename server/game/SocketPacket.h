#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server::game {

// Socket.IO v5 packet types, by their digit on the wire.
enum class SocketPacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

enum class SocketPacketError {
    None,
    Empty,
    UnknownType,
    BadAttachments,
    BadNamespace,
    BadAckId,
    BadJson,
    TooDeep,
    WrongData
};

std::string_view DescribeSocketPacketError(SocketPacketError error);

// One Socket.IO packet as carried in the data of an Engine.IO message: type digit, attachment count for
// the binary types ("N-"), namespace when not "/" ("/name,"), ack id digits, then JSON data.
struct SocketPacket {
    // Nothing the game sends or reads nests deeper; deeper data is refused before it is parsed.
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxAckIdDigits = 15;

    SocketPacketType type = SocketPacketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> ackId;
    int attachments = 0;
    bool hasData = false;
    nlohmann::json data;

    // The event name of a well-formed event; empty otherwise.
    std::string_view EventName() const;
    // The first argument after the name of an event; null when there is none.
    const nlohmann::json& EventArgument() const;

    // Text after the type digit of the Engine.IO message. Checks the shape each type must have: a connect
    // carries an object or nothing, a disconnect nothing, an event a non-empty array led by its name, an ack
    // an array and an id.
    static SocketPacketError Parse(std::string_view text, SocketPacket& packet);
    // The text of the packet, without the Engine.IO message digit.
    static std::string Encode(const SocketPacket& packet);
};

}  // namespace server::game
