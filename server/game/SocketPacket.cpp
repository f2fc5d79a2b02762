/*
 * Converts between the text of a Socket.IO packet and its fields. Parse consumes the text from the
 * left, one optional part after another in wire order, then lets CheckShape match the data to the
 * type; the first failure ends it with an error code. Encode writes the same parts in the same
 * order but checks nothing. EventName and EventArgument read a parsed event without copying, so
 * what they return must not outlive the packet's data.
 */
#include "server/game/SocketPacket.h"

#include <charconv>

namespace server::game {

namespace {

// EventArgument returns a reference, so the null it falls back on must outlive the call.
const nlohmann::json kNull;

// Counts brackets outside strings, so that data nested beyond the limit never reaches the parser.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escaped character cannot end the string: in "a\"[" the bracket is still text and
            // does not count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // With a limit of 32, the 33rd bracket open at once is refused. Mismatched brackets
            // are left for the parser to reject.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads leading digits into `value`; the count read, or -1 when there are more than `maxDigits`.
int ReadNumber(std::string_view text, int maxDigits, std::uint64_t& value) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) ++count;
    // Zero digits is no error here and leaves value as it was; Parse decides whether the number
    // was required.
    if (count == 0) return 0;
    if (count > static_cast<std::size_t>(maxDigits)) return -1;
    std::from_chars(text.data(), text.data() + count, value);
    return static_cast<int>(count);
}

SocketPacketError CheckShape(const SocketPacket& packet) {
    switch (packet.type) {
        case SocketPacketType::Connect:
            return !packet.hasData || packet.data.is_object() ? SocketPacketError::None : SocketPacketError::WrongData;
        case SocketPacketType::Disconnect:
            return packet.hasData ? SocketPacketError::WrongData : SocketPacketError::None;
        case SocketPacketType::Event:
        case SocketPacketType::BinaryEvent:
            return packet.data.is_array() && !packet.data.empty() && packet.data.front().is_string()
                       ? SocketPacketError::None
                       : SocketPacketError::WrongData;
        case SocketPacketType::Ack:
        case SocketPacketType::BinaryAck:
            // An ack without an id could not be matched to the event it answers.
            return packet.ackId && packet.data.is_array() ? SocketPacketError::None : SocketPacketError::WrongData;
        case SocketPacketType::ConnectError:
            return packet.data.is_object() || packet.data.is_string() ? SocketPacketError::None
                                                                      : SocketPacketError::WrongData;
    }
    return SocketPacketError::UnknownType;
}

}  // namespace

std::string_view DescribeSocketPacketError(SocketPacketError error) {
    switch (error) {
        case SocketPacketError::None: return "no error";
        case SocketPacketError::Empty: return "empty packet";
        case SocketPacketError::UnknownType: return "unknown packet type";
        case SocketPacketError::BadAttachments: return "malformed attachment count";
        case SocketPacketError::BadNamespace: return "malformed namespace";
        case SocketPacketError::BadAckId: return "malformed ack id";
        case SocketPacketError::BadJson: return "data is not JSON";
        case SocketPacketError::TooDeep: return "data nests too deep";
        case SocketPacketError::WrongData: return "data of the wrong shape for the packet type";
    }
    return "unknown error";
}

std::string_view SocketPacket::EventName() const {
    if (!data.is_array() || data.empty() || !data.front().is_string()) return {};
    return data.front().get_ref<const std::string&>();
}

const nlohmann::json& SocketPacket::EventArgument() const {
    if (!data.is_array() || data.size() < 2) return kNull;
    return data[1];
}

SocketPacketError SocketPacket::Parse(std::string_view text, SocketPacket& packet) {
    // Clears what an earlier parse left in a reused packet. After an error the packet may hold the
    // parts read so far.
    packet = SocketPacket{};
    if (text.empty()) return SocketPacketError::Empty;
    if (!IsDigit(text.front()) || text.front() > '6') return SocketPacketError::UnknownType;
    packet.type = static_cast<SocketPacketType>(text.front() - '0');
    text.remove_prefix(1);
    if (packet.type == SocketPacketType::BinaryEvent || packet.type == SocketPacketType::BinaryAck) {
        // For 51-["x"] the text here is 1-["x"]: one digit is read, the dash follows and
        // attachments becomes 1. The size check comes before the index, so a text that ends after
        // the digits is refused.
        std::uint64_t attachments = 0;
        const int digits = ReadNumber(text, 3, attachments);
        if (digits <= 0 || static_cast<std::size_t>(digits) >= text.size() ||
            text[static_cast<std::size_t>(digits)] != '-') {
            return SocketPacketError::BadAttachments;
        }
        packet.attachments = static_cast<int>(attachments);
        text.remove_prefix(static_cast<std::size_t>(digits) + 1);
    }
    // The name runs to the comma, or to the end when there is none: /chat,7["x"] gives /chat and
    // leaves 7["x"]. The limit of 128 counts the slash.
    if (!text.empty() && text.front() == '/') {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        if (name.size() > 128) return SocketPacketError::BadNamespace;
        packet.nsp = std::string(name);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    std::uint64_t ackId = 0;
    // A number of at most 15 digits fits 64 bits, so the conversion cannot overflow.
    const int ackDigits = ReadNumber(text, kMaxAckIdDigits, ackId);
    if (ackDigits < 0) return SocketPacketError::BadAckId;
    if (ackDigits > 0) {
        packet.ackId = ackId;
        text.remove_prefix(static_cast<std::size_t>(ackDigits));
    }
    if (!text.empty()) {
        if (NestsDeeperThan(text, kMaxDepth)) return SocketPacketError::TooDeep;
        // With exceptions off, bad JSON gives a discarded value instead of a throw.
        packet.data = nlohmann::json::parse(text, nullptr, false);
        if (packet.data.is_discarded()) return SocketPacketError::BadJson;
        // Tells a literal null in the text from no data at all.
        packet.hasData = true;
    }
    return CheckShape(packet);
}

std::string SocketPacket::Encode(const SocketPacket& packet) {
    std::string text(1, static_cast<char>('0' + static_cast<int>(packet.type)));
    if (packet.type == SocketPacketType::BinaryEvent || packet.type == SocketPacketType::BinaryAck) {
        text += std::to_string(packet.attachments) + "-";
    }
    // An event with ack id 7 in the main namespace becomes 27["x"]: type digit, then id, with
    // nothing between.
    if (packet.nsp != "/") text += packet.nsp + ",";
    if (packet.ackId) text += std::to_string(*packet.ackId);
    if (packet.hasData) text += packet.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text;
}

}  // namespace server::game
