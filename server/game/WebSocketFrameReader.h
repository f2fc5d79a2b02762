#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server::game {

// RFC 6455 close codes the server sends.
enum class WebSocketCloseCode : std::uint16_t {
    Normal = 1000,
    ProtocolError = 1002,
    InvalidPayload = 1007,
    TooBig = 1009
};

// What a client's bytes amount to, one item at a time.
enum class WebSocketItemKind { NeedMore, Text, Binary, Ping, Pong, Close, Fault };

struct WebSocketItem {
    WebSocketItemKind kind = WebSocketItemKind::NeedMore;
    // The whole message (fragments joined), a ping's payload, a close's reason.
    std::string payload;
    // A close's status as sent (1005 when none), or why the bytes are refused.
    std::uint16_t code = 1005;
};

// Reads the frames a client sends (RFC 6455): masked, possibly fragmented, control frames between the
// fragments; a message beyond the limit, a text message that is not strict UTF-8 once whole, an unmasked
// frame, reserved bits or opcodes, or a malformed control frame are faults with the close code to send.
// Feed bytes in, take items out until NeedMore.
class WebSocketFrameReader {
public:
    explicit WebSocketFrameReader(std::size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

    void Feed(std::string_view bytes) { pending_.append(bytes); }
    WebSocketItem Next();
    // Bytes taken in and not read into an item yet.
    std::size_t Buffered() const { return pending_.size() - offset_; }

    // The header of a server frame (never masked) carrying `length` bytes with this opcode.
    static std::string FrameHeader(std::uint8_t opcode, std::size_t length);
    static constexpr std::uint8_t kText = 0x1;
    static constexpr std::uint8_t kClose = 0x8;
    static constexpr std::uint8_t kPong = 0xA;

private:
    struct Header {
        bool isFinal = false;
        std::uint8_t opcode = 0;
        std::size_t headerLength = 0;
        std::uint64_t payloadLength = 0;
        std::uint8_t mask[4] = {};
    };

    // False when the header is not all here yet; a fault is reported through `fault`.
    bool ReadHeader(Header& header, WebSocketItem& fault) const;
    WebSocketItem Control(const Header& header, std::string payload);
    static WebSocketItem Fault(WebSocketCloseCode code);
    void Compact();

    std::size_t maxMessageBytes_;
    std::string pending_;
    std::size_t offset_ = 0;
    std::string message_;
    std::uint8_t messageOpcode_ = 0;
    bool isInMessage_ = false;
    bool isFaulted_ = false;
};

}  // namespace server::game
