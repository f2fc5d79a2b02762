#include "socketio/Utf8.h"

#include <cstdint>
#include <cstring>

namespace socketio {

namespace {

struct ByteRange {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

bool IsIn(unsigned char byte, ByteRange range) { return byte >= range.low && byte <= range.high; }

// Bytes of the sequence a lead byte opens; 0 for a byte that cannot lead (a continuation, C0, C1, F5 and up).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The second byte is where overlong forms, surrogates and code points past U+10FFFF show.
ByteRange SecondByteRange(unsigned char lead) {
    switch (lead) {
        case 0xE0: return {0xA0, 0xBF};
        case 0xED: return {0x80, 0x9F};
        case 0xF0: return {0x90, 0xBF};
        case 0xF4: return {0x80, 0x8F};
        default: return {};
    }
}

// Eight bytes without a high bit: most text the game exchanges is ASCII, checked a word at a time.
bool IsAsciiWord(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        if (size - at >= 8 && IsAsciiWord(bytes + at)) {
            at += 8;
            continue;
        }
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || size - at < length) return false;
        if (!IsIn(bytes[at + 1], SecondByteRange(lead))) return false;
        for (std::size_t next = 2; next < length; ++next) {
            if (!IsIn(bytes[at + next], ByteRange{})) return false;
        }
        at += length;
    }
    return true;
}

}  // namespace socketio
