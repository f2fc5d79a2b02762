/*
 * Tests single input values without changing them: nothing is trimmed or converted, so a caller
 * uses exactly the text that was tested. The fixed formats are built on plain ASCII tests that do
 * not depend on the locale, and free text rests on IsPlainText, which walks the UTF-8 sequences.
 * Lengths come in three measures, which must not be mixed up: bytes, characters and UTF-16 units.
 */
#include "server/http/InputRules.h"

#include "text/Utf8.h"

#include <cctype>

namespace server::http {

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// A minLength of 0 would let empty text pass, as the loop then finds nothing to refuse.
bool InputRules::IsDigits(std::string_view text, std::size_t minLength, std::size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength) return false;
    for (const char c : text) {
        if (!IsAsciiDigit(c)) return false;
    }
    return true;
}

bool InputRules::IsMobile(std::string_view text) { return IsDigits(text, 10, 10); }

bool InputRules::IsEmail(std::string_view text) {
    if (text.size() < 6 || text.size() > 100 || !IsPlainText(text)) return false;
    const auto at = text.find('@');
    // Refuses an empty local part, a missing "@" and a second one; past this line the domain can
    // be cut out.
    if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = text.substr(at + 1);
    const auto dot = domain.find('.');
    if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return false;
    for (const char c : text) {
        // Needed on top of IsPlainText, which accepts the space.
        if (c == ' ') return false;
    }
    return true;
}

bool InputRules::IsPlainText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const ::text::Utf8Sequence sequence = ::text::DecodeUtf8Sequence(text, i);
        // A failed sequence ends the walk at once, so its length is never used to move on.
        if (!sequence.ok() || sequence.codePoint < 0x20 || sequence.codePoint == 0x7F) return false;
        i += sequence.length;
    }
    return true;
}

std::size_t InputRules::CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Bytes of the form 10xxxxxx continue a character and are skipped: "é" has two bytes and
        // counts one.
        if ((static_cast<unsigned char>(c) >> 6) != 0x2) ++count;
    }
    return count;
}

std::size_t InputRules::Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte from 0xF0 on starts a four-byte character, which takes a surrogate pair in
        // UTF-16: "é" adds one unit, an emoji such as "😀" two.
        if ((byte >> 6) != 0x2) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The lower bound counts UTF-16 units and the upper one bytes. Four emoji make 8 units in 16 bytes
// and pass; 70 letters of two bytes each make 140 bytes and are refused.
bool InputRules::IsPassword(std::string_view text) {
    return Utf16Length(text) >= kMinPasswordLength && text.size() <= kMaxPasswordBytes;
}

bool InputRules::IsDisplayName(std::string_view text) {
    const std::size_t count = CharacterCount(text);
    if (count == 0 || count > 50 || !IsPlainText(text)) return false;
    // A name of nothing but spaces is refused, though each space is plain text.
    return text.find_first_not_of(' ') != std::string_view::npos;
}

bool InputRules::IsAadhaar(std::string_view text) { return IsDigits(text, 12, 12); }

bool InputRules::IsPan(std::string_view text) {
    if (text.size() != 10) return false;
    std::size_t letterRun = 0, digitRun = 0, longestLetters = 0, longestDigits = 0;
    for (const char c : text) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
        // A character of the other kind sets the run back to 0, so only neighbours count.
        // "ABCDE1234F" has runs of 5 letters and 4 digits and passes; "ABCD12345E" has only 4
        // letters in a row and fails. Where the runs stand does not matter.
        letterRun = IsAsciiLetter(c) ? letterRun + 1 : 0;
        digitRun = IsAsciiDigit(c) ? digitRun + 1 : 0;
        if (letterRun > longestLetters) longestLetters = letterRun;
        if (digitRun > longestDigits) longestDigits = digitRun;
    }
    return longestLetters >= 5 && longestDigits >= 4;
}

bool InputRules::IsIfsc(std::string_view text) {
    if (text.size() < 6 || text.size() > 11) return false;
    for (const char c : text) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
    }
    return true;
}

bool InputRules::IsIdentifier(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (const char c : text) {
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace server::http
