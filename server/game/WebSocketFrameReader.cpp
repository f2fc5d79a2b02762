#include "server/game/WebSocketFrameReader.h"

#include <algorithm>

#include "text/Utf8.h"

namespace server::game {

namespace {

constexpr std::uint8_t kContinuation = 0x0;
constexpr std::uint8_t kBinary = 0x2;
constexpr std::uint8_t kPing = 0x9;
constexpr std::size_t kMaxControlPayload = 125;

std::uint8_t Byte(const std::string& bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

}  // namespace

WebSocketItem WebSocketFrameReader::Fault(WebSocketCloseCode code) {
    return WebSocketItem{WebSocketItemKind::Fault, {}, static_cast<std::uint16_t>(code)};
}

bool WebSocketFrameReader::ReadHeader(Header& header, WebSocketItem& fault) const {
    const std::size_t available = pending_.size() - offset_;
    if (available < 2) return false;
    const std::uint8_t first = Byte(pending_, offset_);
    const std::uint8_t second = Byte(pending_, offset_ + 1);
    header.isFinal = (first & 0x80) != 0;
    header.opcode = first & 0x0f;
    const bool isMasked = (second & 0x80) != 0;
    // No extension was agreed, so the reserved bits stay clear; clients always mask.
    if ((first & 0x70) != 0 || !isMasked) {
        fault = Fault(WebSocketCloseCode::ProtocolError);
        return false;
    }
    std::size_t lengthBytes = 0;
    header.payloadLength = second & 0x7f;
    if (header.payloadLength == 126) lengthBytes = 2;
    if (header.payloadLength == 127) lengthBytes = 8;
    header.headerLength = 2 + lengthBytes + 4;
    if (available < header.headerLength) return false;
    if (lengthBytes > 0) {
        header.payloadLength = 0;
        for (std::size_t i = 0; i < lengthBytes; ++i)
            header.payloadLength = (header.payloadLength << 8) | Byte(pending_, offset_ + 2 + i);
    }
    for (std::size_t i = 0; i < 4; ++i) header.mask[i] = Byte(pending_, offset_ + 2 + lengthBytes + i);
    return true;
}

WebSocketItem WebSocketFrameReader::Next() {
    // A loop, not a recursion, over the fragments of a message: a client may send very many small ones.
    while (!isFaulted_) {
        Header header;
        WebSocketItem fault;
        if (!ReadHeader(header, fault)) {
            if (fault.kind == WebSocketItemKind::Fault) isFaulted_ = true;
            Compact();
            return fault;
        }
        const bool isControl = (header.opcode & 0x8) != 0;
        const std::size_t messageSoFar = isControl ? 0 : std::min(message_.size(), maxMessageBytes_);
        const bool isBadControl = isControl && (!header.isFinal || header.payloadLength > kMaxControlPayload);
        if (isBadControl || (!isControl && header.payloadLength > maxMessageBytes_ - messageSoFar)) {
            isFaulted_ = true;
            return Fault(isControl ? WebSocketCloseCode::ProtocolError : WebSocketCloseCode::TooBig);
        }
        if (pending_.size() - offset_ < header.headerLength + header.payloadLength) {
            Compact();
            return {};
        }
        std::string payload =
            pending_.substr(offset_ + header.headerLength, static_cast<std::size_t>(header.payloadLength));
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(payload[i] ^ header.mask[i % 4]);
        offset_ += header.headerLength + static_cast<std::size_t>(header.payloadLength);
        if (isControl) return Control(header, std::move(payload));
        const bool isContinuation = header.opcode == kContinuation;
        const bool isData = header.opcode == kText || header.opcode == kBinary;
        // A continuation needs a message to continue; a new message may not start inside another.
        if ((isContinuation && !isInMessage_) || (isData && isInMessage_) || (!isContinuation && !isData)) {
            isFaulted_ = true;
            break;
        }
        if (isData) {
            messageOpcode_ = header.opcode;
            message_.clear();
        }
        message_ += payload;
        isInMessage_ = !header.isFinal;
        if (isInMessage_) continue;
        if (messageOpcode_ == kBinary) return WebSocketItem{WebSocketItemKind::Binary, std::move(message_), 1005};
        // Checked whole: a character may be split between fragments.
        if (!text::IsValidUtf8(message_)) {
            isFaulted_ = true;
            return Fault(WebSocketCloseCode::InvalidPayload);
        }
        return WebSocketItem{WebSocketItemKind::Text, std::move(message_), 1005};
    }
    return Fault(WebSocketCloseCode::ProtocolError);
}

WebSocketItem WebSocketFrameReader::Control(const Header& header, std::string payload) {
    switch (header.opcode) {
        case kPing: return WebSocketItem{WebSocketItemKind::Ping, std::move(payload), 1005};
        case kPong: return WebSocketItem{WebSocketItemKind::Pong, {}, 1005};
        case kClose: {
            if (payload.size() == 1) break;
            const std::uint16_t code =
                payload.size() >= 2 ? static_cast<std::uint16_t>((Byte(payload, 0) << 8) | Byte(payload, 1)) : 1005;
            return WebSocketItem{WebSocketItemKind::Close, payload.size() > 2 ? payload.substr(2) : std::string(),
                                 code};
        }
        default: break;
    }
    isFaulted_ = true;
    return Fault(WebSocketCloseCode::ProtocolError);
}

void WebSocketFrameReader::Compact() {
    if (offset_ == 0) return;
    pending_.erase(0, offset_);
    offset_ = 0;
}

std::string WebSocketFrameReader::FrameHeader(std::uint8_t opcode, std::size_t length) {
    std::string header(1, static_cast<char>(0x80 | opcode));
    if (length < 126) {
        header.push_back(static_cast<char>(length));
    } else if (length <= 0xffff) {
        header.push_back(static_cast<char>(126));
        header.push_back(static_cast<char>(length >> 8));
        header.push_back(static_cast<char>(length & 0xff));
    } else {
        header.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>((static_cast<std::uint64_t>(length) >> shift) & 0xff));
    }
    return header;
}

}  // namespace server::game
