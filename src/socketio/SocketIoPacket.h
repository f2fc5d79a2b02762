#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace socketio {

// Socket.IO (revision 5) packet types, by their digit on the wire.
enum class SocketIoPacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

enum class SocketIoPacketError {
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

std::string_view DescribeSocketIoPacketError(SocketIoPacketError error);

inline constexpr std::string_view kMainNamespace = "/";

// What a packet may carry. Nothing either side sends nests more than a handful of levels deep, so data past
// kMaxDepth is refused before it is parsed; fifteen digits keep an ack id well inside 64 bits.
struct SocketIoLimits {
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr std::size_t kMaxAckIdDigits = 15;
    static constexpr std::size_t kMaxAttachmentDigits = 3;
    static constexpr std::size_t kMaxNamespaceBytes = 128;
};

// One Socket.IO packet, the data of an Engine.IO message: type digit, the attachment count of a binary
// packet ("N-"), the namespace unless it is the main one ("/admin,"), the ack id digits, then JSON data.
// `Json` is the JSON type of the side that reads it: nlohmann::json on the server, nlohmann::ordered_json in
// the client, whose objects keep their members in the order they came.
template <class Json>
class SocketIoPacket {
public:
    SocketIoPacketType type = SocketIoPacketType::Event;
    std::string nsp{kMainNamespace};
    std::optional<std::uint64_t> ackId;
    std::size_t attachments = 0;
    std::optional<Json> data;

    // CONNECT to the main namespace, with the client's auth object or the server's {"sid": ...}.
    static SocketIoPacket Connect(std::optional<Json> payload);
    // CONNECT_ERROR with {"message": ...}, in the namespace that was refused.
    static SocketIoPacket ConnectError(std::string_view nsp, std::string_view message);
    static SocketIoPacket Disconnect();
    // EVENT with the event name and one argument: ["name", argument].
    static SocketIoPacket Event(std::string_view name, const Json& argument);

    // Reads the text after the Engine.IO message digit into `packet`, and checks the shape each type must
    // have: a connect carries an object or nothing, a disconnect nothing, a connect error an object or a
    // string, an event a non-empty array led by its name (not one the receiving side keeps for its own
    // notices), an ack an array and an id.
    [[nodiscard]] static SocketIoPacketError Decode(std::string_view text, SocketIoPacket& packet);
    // The text of the packet without the Engine.IO message digit. Every character outside ASCII is written as
    // an escape and ill-formed UTF-8 as U+FFFD, so the text is ASCII whatever the data holds.
    std::string Encode() const;

    // The event name of a well-formed event; empty otherwise.
    std::string_view EventName() const;
    // The first argument after the name of an event; null when there is none.
    const Json& EventArgument() const;
    // Every argument after the name of an event, as an array (empty when there is none).
    Json EventArguments() const;
};

extern template class SocketIoPacket<nlohmann::json>;
extern template class SocketIoPacket<nlohmann::ordered_json>;

}  // namespace socketio
