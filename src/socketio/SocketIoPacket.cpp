/*
 * Turns Socket.IO text into typed packets and back. Decode consumes the text from the front in
 * wire order, each step cutting off what it has read, so the steps cannot be swapped; Encode
 * writes the same parts in the same order. The helpers read bounded numbers and check that the
 * data fits the packet type. Event packets keep their name and arguments in one JSON array, which
 * EventName, EventArgument and EventArguments pick apart.
 */
#include "socketio/SocketIoPacket.h"

#include <array>
#include <charconv>

#include "socketio/JsonNesting.h"

namespace socketio {

namespace {

// Event names the receiving side keeps for its own notices; a peer may not send them.
constexpr std::array<std::string_view, 6> kReservedEvents = {"connect",       "connect_error", "disconnect",
                                                             "disconnecting", "newListener",   "removeListener"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBinary(SocketIoPacketType type) {
    return type == SocketIoPacketType::BinaryEvent || type == SocketIoPacketType::BinaryAck;
}

// Reads leading digits into `value`: how many were read, or nothing when there are more than `maxDigits`.
std::optional<std::size_t> ReadNumber(std::string_view text, std::size_t maxDigits, std::uint64_t& value) {
    // Zero digits is a success that leaves `value` untouched, so callers must look at the returned
    // count to tell a missing number from 0. The conversion result is not checked because the
    // limits passed in, 3 and 15 digits, cannot overflow 64 bits.
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) ++count;
    if (count > maxDigits) return std::nullopt;
    if (count > 0) std::from_chars(text.data(), text.data() + count, value);
    return count;
}

template <class Json>
bool IsEventArray(const std::optional<Json>& data) {
    // The order matters: front() may be called only on a non-empty array, and get_ref below needs
    // the element to be a string.
    if (!data || !data->is_array() || data->empty() || !data->front().is_string()) return false;
    const auto& name = data->front().template get_ref<const std::string&>();
    for (const std::string_view reserved : kReservedEvents) {
        if (name == reserved) return false;
    }
    return true;
}

template <class Json>
bool HasRightShape(const SocketIoPacket<Json>& packet) {
    const std::optional<Json>& data = packet.data;
    // Absent data and a JSON null are different things here: "1" is a valid disconnect, but
    // "1null" holds a value and is refused, as is "0null" for a connect.
    switch (packet.type) {
        case SocketIoPacketType::Connect: return !data || data->is_object();
        case SocketIoPacketType::Disconnect: return !data;
        case SocketIoPacketType::ConnectError: return data && (data->is_object() || data->is_string());
        case SocketIoPacketType::Event:
        case SocketIoPacketType::BinaryEvent: return IsEventArray(data);
        case SocketIoPacketType::Ack:
        case SocketIoPacketType::BinaryAck: return packet.ackId && data && data->is_array();
    }
    return false;
}

}  // namespace

std::string_view DescribeSocketIoPacketError(SocketIoPacketError error) {
    switch (error) {
        case SocketIoPacketError::None: return "no error";
        case SocketIoPacketError::Empty: return "empty packet";
        case SocketIoPacketError::UnknownType: return "unknown packet type";
        case SocketIoPacketError::BadAttachments: return "malformed attachment count";
        case SocketIoPacketError::BadNamespace: return "malformed namespace";
        case SocketIoPacketError::BadAckId: return "malformed ack id";
        case SocketIoPacketError::BadJson: return "data is not JSON";
        case SocketIoPacketError::TooDeep: return "data nests too deep";
        case SocketIoPacketError::WrongData: return "data of the wrong shape for the packet type";
    }
    return "unknown error";
}

template <class Json>
SocketIoPacket<Json> SocketIoPacket<Json>::Connect(std::optional<Json> payload) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Connect;
    packet.data = std::move(payload);
    return packet;
}

template <class Json>
SocketIoPacket<Json> SocketIoPacket<Json>::ConnectError(std::string_view nsp, std::string_view message) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::ConnectError;
    packet.nsp = std::string(nsp);
    // The inner pair begins with a string, so nlohmann reads the braces as an object with one
    // member and not as an array.
    packet.data = Json{{"message", message}};
    return packet;
}

template <class Json>
SocketIoPacket<Json> SocketIoPacket<Json>::Disconnect() {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Disconnect;
    return packet;
}

template <class Json>
SocketIoPacket<Json> SocketIoPacket<Json>::Event(std::string_view name, const Json& argument) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Event;
    // Json::array fixes the outer type whatever the argument is; an array argument stays nested as
    // the second element.
    packet.data = Json::array({name, argument});
    return packet;
}

template <class Json>
SocketIoPacketError SocketIoPacket<Json>::Decode(std::string_view text, SocketIoPacket& packet) {
    // Clears whatever a reused packet held. After an error the packet may be partly filled, so its
    // fields count only when the result is None.
    packet = SocketIoPacket{};
    if (text.empty()) return SocketIoPacketError::Empty;
    if (!IsDigit(text.front()) || text.front() > '6') return SocketIoPacketError::UnknownType;
    packet.type = static_cast<SocketIoPacketType>(text.front() - '0');
    text.remove_prefix(1);
    if (IsBinary(packet.type)) {
        std::uint64_t count = 0;
        const auto digits = ReadNumber(text, SocketIoLimits::kMaxAttachmentDigits, count);
        // The count must have digits and be followed by a dash; comparing with the size first
        // keeps the index inside the text. For "51-[\"a\"]" the type digit is already gone, so one
        // digit is read, attachments becomes 1 and two characters are removed.
        if (!digits || *digits == 0 || *digits >= text.size() || text[*digits] != '-') {
            return SocketIoPacketError::BadAttachments;
        }
        packet.attachments = static_cast<std::size_t>(count);
        text.remove_prefix(*digits + 1);
    }
    if (!text.empty() && text.front() == '/') {
        // Without a comma the namespace takes the rest of the text, leaving no ack id or data:
        // "0/admin" connects to "/admin". With one, "2/admin,7[\"a\"]" leaves "7[\"a\"]" for the
        // next step.
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        if (name.size() > SocketIoLimits::kMaxNamespaceBytes) return SocketIoPacketError::BadNamespace;
        packet.nsp = std::string(name);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    // No accepted data starts with a digit, as it is an object, an array or a string, so leading
    // digits can only be the ack id. "212[\"a\"]" is an event with id 12, and "20[\"a\"]" has id
    // 0, which is distinct from having none.
    std::uint64_t ackId = 0;
    const auto ackDigits = ReadNumber(text, SocketIoLimits::kMaxAckIdDigits, ackId);
    if (!ackDigits) return SocketIoPacketError::BadAckId;
    if (*ackDigits > 0) {
        packet.ackId = ackId;
        text.remove_prefix(*ackDigits);
    }
    if (!text.empty()) {
        if (NestsDeeperThan(text, SocketIoLimits::kMaxDepth)) return SocketIoPacketError::TooDeep;
        // The last argument turns parse exceptions off; a failure comes back as a discarded value
        // instead.
        Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return SocketIoPacketError::BadJson;
        packet.data = std::move(parsed);
    }
    return HasRightShape(packet) ? SocketIoPacketError::None : SocketIoPacketError::WrongData;
}

template <class Json>
std::string SocketIoPacket<Json>::Encode() const {
    std::string text(1, static_cast<char>('0' + static_cast<int>(type)));
    if (IsBinary(type)) text += std::to_string(attachments) + "-";
    // The comma is written even when nothing follows, so that Decode can tell where the namespace
    // ends.
    if (nsp != kMainNamespace) text += nsp + ",";
    if (ackId) text += std::to_string(*ackId);
    // -1 gives compact output without line breaks. The replace handler matters because the default
    // one throws on ill-formed UTF-8.
    if (data) text += data->dump(-1, ' ', true, Json::error_handler_t::replace);
    return text;
}

template <class Json>
std::string_view SocketIoPacket<Json>::EventName() const {
    // Reserved names also give an empty view. The view points into `data`, so it must not be used
    // after the packet changes or is destroyed.
    if (!IsEventArray(data)) return {};
    return data->front().template get_ref<const std::string&>();
}

template <class Json>
const Json& SocketIoPacket<Json>::EventArgument() const {
    // A static null lets the function return a reference even when there is no argument. Otherwise
    // the reference points into this packet's data and lives no longer than that.
    static const Json kNull;
    if (!data || !data->is_array() || data->size() < 2) return kNull;
    return (*data)[1];
}

template <class Json>
Json SocketIoPacket<Json>::EventArguments() const {
    Json arguments = Json::array();
    if (!data || !data->is_array()) return arguments;
    // Starts at 1 because element 0 is taken to be the event name, whatever the packet type. The
    // elements are copied, so the result does not depend on the packet.
    for (std::size_t i = 1; i < data->size(); ++i) arguments.push_back((*data)[i]);
    return arguments;
}

// The member bodies live in this source file, so another JSON type needs its own instantiation
// here and a matching extern declaration in the header.
template class SocketIoPacket<nlohmann::json>;
template class SocketIoPacket<nlohmann::ordered_json>;

}  // namespace socketio
