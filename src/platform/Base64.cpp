/*
 * Packs bytes into text in one pass: each three bytes become four characters, and a tail of one or
 * two bytes is padded to a full four.
 */
#include "platform/Base64.h"

namespace platform {

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += Alphabet[(group >> 18) & 63];
        text += Alphabet[(group >> 12) & 63];
        text += Alphabet[(group >> 6) & 63];
        text += Alphabet[group & 63];
    }
    std::size_t left = bytes.size() - i;
    if (left == 0) return text;
    // The missing bytes count as zero bits: the single byte 0x4D gives "TQ==".
    std::uint32_t group = bytes[i] << 16;
    if (left == 2) group |= bytes[i + 1] << 8;
    text += Alphabet[(group >> 18) & 63];
    text += Alphabet[(group >> 12) & 63];
    text += left == 2 ? Alphabet[(group >> 6) & 63] : '=';
    text += '=';
    return text;
}

}  // namespace platform
