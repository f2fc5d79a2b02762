/*
 * Decodes, validates and encodes UTF-8. DecodeUtf8Sequence does the real work: it classifies the
 * lead byte, takes its limits from ShapeOf and reads the continuation bytes one by one. DecodeUtf8
 * and IsValidUtf8 walk the text by the length it returns, which is at least 1 even for an error,
 * so their loops always advance. Encoding goes through AppendUtf8, one code point at a time.
 */
#include "text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace text {
namespace {

// How a character starting with a given lead byte goes on: its length, the lead's share of the code point,
// and the range its second byte must fall in. A second byte outside that range (but still a continuation
// byte) is the lead's own kind of error: an overlong form, a surrogate or a value past U+10FFFF.
struct LeadShape {
    std::size_t length;
    char32_t bits;
    unsigned char secondLow;
    unsigned char secondHigh;
    Utf8Error outsideRange;
};

// For leads C2-F4.
LeadShape ShapeOf(unsigned char lead) {
    // The special leads E0, ED, F0 and F4 must be tested before the general case of their length.
    // Where the second byte may be any continuation byte, the range check cannot fail and the
    // error stays None.
    if (lead <= 0xDF) return {2, lead & 0x1Fu, 0x80, 0xBF, Utf8Error::None};
    // E0 9F BF would spell U+07FF, which fits in two bytes; E0 A0 80 is U+0800, the first that
    // needs three.
    if (lead == 0xE0) return {3, 0x0, 0xA0, 0xBF, Utf8Error::Overlong};
    if (lead == 0xED) return {3, 0xD, 0x80, 0x9F, Utf8Error::Surrogate};
    if (lead <= 0xEF) return {3, lead & 0x0Fu, 0x80, 0xBF, Utf8Error::None};
    if (lead == 0xF0) return {4, 0x0, 0x90, 0xBF, Utf8Error::Overlong};
    if (lead == 0xF4) return {4, 0x4, 0x80, 0x8F, Utf8Error::BeyondLastCodePoint};
    return {4, lead & 0x07u, 0x80, 0xBF, Utf8Error::None};
}

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Eight bytes without a high bit.
bool IsAsciiWord(const char* bytes) {
    std::uint64_t word = 0;
    // memcpy reads the word at any alignment. The mask is the same for every byte, so byte order
    // does not matter.
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

Utf8Sequence IllFormed(std::size_t length, Utf8Error error) { return {kReplacementCharacter, length, error}; }

}  // namespace

std::string_view Utf8ErrorName(Utf8Error error) {
    switch (error) {
        case Utf8Error::None: return "well-formed";
        case Utf8Error::StrayContinuation: return "stray continuation byte";
        case Utf8Error::InvalidLeadByte: return "invalid lead byte";
        case Utf8Error::Overlong: return "overlong form";
        case Utf8Error::Surrogate: return "surrogate code point";
        case Utf8Error::BeyondLastCodePoint: return "code point above U+10FFFF";
        case Utf8Error::MissingContinuation: return "missing continuation byte";
        case Utf8Error::Truncated: return "truncated sequence";
    }
    return "unknown error";
}

Utf8Sequence DecodeUtf8Sequence(std::string_view text, std::size_t offset) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(offset);
    if (lead < 0x80) return {lead, 1, Utf8Error::None};
    // These tests rely on their order: each one assumes that the lower ranges have already
    // returned.
    if (lead < 0xC0) return IllFormed(1, Utf8Error::StrayContinuation);
    if (lead < 0xC2) return IllFormed(1, Utf8Error::Overlong);
    if (lead > 0xF4) return IllFormed(1, Utf8Error::InvalidLeadByte);
    LeadShape shape = ShapeOf(lead);
    char32_t codePoint = shape.bits;
    for (std::size_t k = 1; k < shape.length; ++k) {
        // The error length k covers only the bytes accepted so far, so the offending byte is read
        // again as a possible start. In E2 82 41 the error takes two bytes and 41 still decodes as
        // "A".
        if (offset + k >= text.size()) return IllFormed(k, Utf8Error::Truncated);
        unsigned char next = byte(offset + k);
        if (!IsContinuation(next)) return IllFormed(k, Utf8Error::MissingContinuation);
        // Only the lead is consumed, so E0 80 80 gives an overlong error and then two stray
        // continuations, three replacement characters in all.
        if (k == 1 && (next < shape.secondLow || next > shape.secondHigh)) return IllFormed(1, shape.outsideRange);
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return {codePoint, shape.length, Utf8Error::None};
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string decoded;
    // Each step consumes at least one byte, so the byte count is an upper limit on the characters.
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Utf8Sequence sequence = DecodeUtf8Sequence(text, i);
        decoded.push_back(sequence.codePoint);
        i += sequence.length;
    }
    return decoded;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // A word that holds any non-ASCII byte falls through to decode one character, after which
        // the word test is tried again from the new position.
        if (text.size() - i >= 8 && IsAsciiWord(text.data() + i)) {
            i += 8;
            continue;
        }
        Utf8Sequence sequence = DecodeUtf8Sequence(text, i);
        if (!sequence.ok()) return false;
        i += sequence.length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    // The replacement happens before the length is chosen, so it is written as an ordinary
    // three-byte character.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string encoded;
    // Exact for ASCII; other text makes the string grow.
    encoded.reserve(text.size());
    for (char32_t c : text) AppendUtf8(encoded, c);
    return encoded;
}

}  // namespace text
