#pragma once

#include <string_view>

namespace server::http {

// The server's own checks of what players type. They accept at least what the game's own validators
// accept where both check the same thing, and refuse text that no real value has (control characters,
// broken UTF-8) before it reaches the database.
class InputRules {
public:
    static bool IsMobile(std::string_view text);       // exactly 10 ASCII digits
    static bool IsEmail(std::string_view text);        // one "@", a dotted domain, no spaces
    static bool IsDisplayName(std::string_view text);  // 1 to 50 characters of plain text
    static bool IsPlainText(std::string_view text);    // valid UTF-8 without control characters
    static bool IsDigits(std::string_view text, std::size_t minLength, std::size_t maxLength);
    static bool IsAadhaar(std::string_view text);  // 12 digits
    static bool IsPan(std::string_view text);      // 10 letters and digits with runs of 5 letters and 4 digits
    static bool IsIfsc(std::string_view text);     // 6 to 11 letters and digits
    static bool IsIdentifier(std::string_view text, std::size_t maxLength);  // letters, digits, "-" and "_"
    // A new password: at least kMinPasswordLength characters as the game counts them, at most kMaxPasswordBytes.
    static bool IsPassword(std::string_view text);
    static std::size_t CharacterCount(std::string_view utf8);
    // UTF-16 code units, the game's measure of length: a character outside the BMP counts two.
    static std::size_t Utf16Length(std::string_view utf8);

    static constexpr std::size_t kMinPasswordLength = 8;
    static constexpr std::size_t kMaxPasswordBytes = 128;
    static constexpr const char* kPasswordRefusal = "Password must have 8 to 128 characters";
};

}  // namespace server::http
