#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 decoder of the game and the back end: strict (no overlong forms, no surrogates, nothing
// past U+10FFFF), plain C++ so that every side may use it.
namespace text {

// What is wrong at the start of an ill-formed UTF-8 sequence.
enum class Utf8Error {
    None,
    StrayContinuation,    // a continuation byte (80-BF) where a character should start
    InvalidLeadByte,      // F5-FF, which start no character at all
    Overlong,             // C0, C1, or E0 / F0 before a byte that spells a character in more bytes than it needs
    Surrogate,            // ED before A0-BF: U+D800-DFFF, which only UTF-16 uses, in pairs
    BeyondLastCodePoint,  // F4 before 90-BF: above U+10FFFF
    MissingContinuation,  // a character cut short by a byte that is not a continuation byte
    Truncated,            // a character cut short by the end of the text
};

// A short lower-case phrase for messages ("overlong form").
std::string_view Utf8ErrorName(Utf8Error error);

// One step of decoding: a character and its length in bytes, or an error with the length of the maximal
// ill-formed subsequence (at least one byte), which is what a reader skips before it tries again. Skipping so
// gives one replacement character per ill-formed subsequence, as Unicode recommends and browsers do.
struct Utf8Sequence {
    char32_t codePoint;  // U+FFFD when the sequence is ill-formed
    std::size_t length;
    Utf8Error error;

    bool ok() const { return error == Utf8Error::None; }
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the sequence starting at `offset`, which must be inside `text`.
Utf8Sequence DecodeUtf8Sequence(std::string_view text, std::size_t offset);

// Every character of the text, each ill-formed subsequence as one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// True when the whole text is well-formed UTF-8. Runs of ASCII are checked a word at a time: the game server
// checks every text message it receives.
bool IsValidUtf8(std::string_view text);

// Only code points UTF-8 can carry are written as themselves; surrogates and values above U+10FFFF become
// U+FFFD, so the result is always well-formed.
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace text
