/*
 * Converts Socket.IO packets to and from their text form. Decode reads from left to right with one
 * moving position: type digit, attachment count, namespace, acknowledgement id, then JSON. Each
 * part is optional or required depending on the type, and ShapeError judges the finished packet.
 * Encode writes the same parts in the same order but does not check the shape, so a packet filled
 * in by hand must already be well formed.
 */
#include "platform/SocketIoPacket.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// Event names that the receiving side keeps for its own notices; a peer may not send them.
constexpr std::array<std::string_view, 6> kReservedEvents = {"connect",       "connect_error", "disconnect",
                                                             "disconnecting", "newListener",   "removeListener"};

// Fifteen digits stay well inside 64 bits.
constexpr std::size_t kMaxCounterDigits = 15;

// The cast matters: isdigit is undefined for negative values, which bytes above 127 give where
// char is signed.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Reads a run of digits at `position`; nothing when there is none or it is too long.
std::optional<std::uint64_t> ReadNumber(std::string_view text, std::size_t& position) {
    std::size_t start = position;
    std::uint64_t value = 0;
    while (position < text.size() && IsDigit(text[position])) {
        // A sixteenth digit ends the read with position left inside the number, so callers must
        // give up on the packet.
        if (position - start == kMaxCounterDigits) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[position] - '0');
        ++position;
    }
    if (position == start) return std::nullopt;
    return value;
}

bool IsEventArray(const Json& data) {
    // The order matters: front needs a non-empty array, and get_ref below needs a string.
    if (!data.is_array() || data.empty() || !data.front().is_string()) return false;
    const auto& name = data.front().get_ref<const std::string&>();
    for (std::string_view reserved : kReservedEvents) {
        if (name == reserved) return false;
    }
    return true;
}

std::string ShapeError(const SocketIoPacket& packet) {
    const std::optional<Json>& data = packet.data;
    switch (packet.type) {
        case SocketIoPacketType::Connect: return !data || data->is_object() ? "" : "CONNECT data is not an object";
        case SocketIoPacketType::Disconnect: return !data ? "" : "DISCONNECT carries data";
        case SocketIoPacketType::ConnectError:
            return data && (data->is_object() || data->is_string()) ? "" : "CONNECT_ERROR has no reason";
        case SocketIoPacketType::Event:
        case SocketIoPacketType::BinaryEvent:
            return data && IsEventArray(*data) ? "" : "EVENT is not an array starting with a usable name";
        case SocketIoPacketType::Ack:
        case SocketIoPacketType::BinaryAck:
            // The id is what ties an acknowledgement to its event, so it is required here and
            // optional for events.
            if (!packet.ackId) return "ACK has no id";
            return data && data->is_array() ? "" : "ACK data is not an array";
    }
    // Reached only when type holds a value outside the enum.
    return "unknown Socket.IO packet type";
}

bool IsBinary(SocketIoPacketType type) {
    return type == SocketIoPacketType::BinaryEvent || type == SocketIoPacketType::BinaryAck;
}

}  // namespace

SocketIoPacket SocketIoPacket::Connect(std::optional<Json> auth) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Connect;
    packet.data = std::move(auth);
    return packet;
}

SocketIoPacket SocketIoPacket::Disconnect() {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Disconnect;
    return packet;
}

SocketIoPacket SocketIoPacket::Event(std::string_view name, const Json& argument) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Event;
    packet.data = Json::array({std::string(name), argument});
    return packet;
}

std::string SocketIoPacket::Encode() const {
    std::string text(1, static_cast<char>('0' + static_cast<int>(type)));
    if (IsBinary(type)) text += std::to_string(attachments) + "-";
    // The comma ends the namespace. An event ["a",1] with id 7 in "/admin" becomes
    // 2/admin,7["a",1], while in the main namespace it is 27["a",1].
    if (nsp != MainNamespace) text += nsp + ",";
    if (ackId) text += std::to_string(*ackId);
    if (data) text += WriteJson(*data);
    return text;
}

SocketIoPacketResult SocketIoPacket::Decode(std::string_view text) {
    if (text.empty()) return {std::nullopt, "empty Socket.IO packet"};
    // This range check is what makes the cast below yield a known type.
    if (text[0] < '0' || text[0] > '6') return {std::nullopt, "unknown Socket.IO packet type"};
    SocketIoPacket packet;
    packet.type = static_cast<SocketIoPacketType>(text[0] - '0');
    std::size_t position = 1;
    if (IsBinary(packet.type)) {
        auto count = ReadNumber(text, position);
        // For "51-[...]" the count is 1 and position stops on the dash, which is then skipped.
        if (!count || position >= text.size() || text[position] != '-') {
            return {std::nullopt, "binary packet without its attachment count"};
        }
        packet.attachments = static_cast<std::size_t>(*count);
        ++position;
    }
    if (position < text.size() && text[position] == '/') {
        std::size_t comma = text.find(',', position);
        // Without a comma the namespace runs to the end of the text, so "1/admin" is a whole
        // packet with no id or data.
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        packet.nsp = std::string(text.substr(position, end - position));
        position = comma == std::string_view::npos ? end : comma + 1;
    }
    // A digit here can only start an id, since the data a valid packet carries begins with a
    // bracket, a brace or a quote. As one digit is known to be there, ReadNumber fails only on
    // length.
    if (position < text.size() && IsDigit(text[position])) {
        packet.ackId = ReadNumber(text, position);
        if (!packet.ackId) return {std::nullopt, "acknowledgement id too long"};
    }
    // Nothing left means data stays unset, not JSON null; "0" alone is a valid CONNECT.
    if (position < text.size()) {
        JsonResult parsed = ParseJson(text.substr(position));
        if (!parsed.ok()) return {std::nullopt, "packet data is not JSON: " + parsed.error};
        packet.data = std::move(parsed.value);
    }
    // Checked last because the rules depend on type, id and data together.
    std::string shape = ShapeError(packet);
    if (!shape.empty()) return {std::nullopt, shape};
    return {std::move(packet), ""};
}

std::string SocketIoPacket::EventName() const {
    // The fields are public, so a packet may not have come from Decode; an unusable or reserved
    // name gives an empty string.
    if (!data || !IsEventArray(*data)) return "";
    return data->front().get<std::string>();
}

std::string SocketIoPacket::EventArguments() const {
    if (!data || !data->is_array() || data->empty()) return "[]";
    Json arguments = Json::array();
    // Starts at 1 to skip the name: ["move",3,4] gives [3,4], and a lone name gives [].
    for (std::size_t i = 1; i < data->size(); ++i) arguments.push_back((*data)[i]);
    return WriteJson(arguments);
}

}  // namespace platform
