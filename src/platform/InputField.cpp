/*
 * Keeps the text of a one-line entry as UTF-8 and edits it at its end. Typing and deleting decode
 * the text to code points, change those and encode the result back, so the limit and Backspace
 * count characters rather than bytes. Characters enter through Type, also when SetText replaces
 * the text, and Accepts judges each one against what stands before it. The value handler runs once
 * the new text is stored.
 */
#include "platform/InputField.h"

#include "text/Utf8.h"

#include <string_view>
#include <utility>

namespace platform {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// The characters of typed text. Ill-formed bytes are no character anybody typed, so they are left out rather
// than entered as U+FFFD: a password or a name gets only what the keyboard gave.
std::u32string TypedCharacters(std::string_view typed) {
    std::u32string characters;
    for (std::size_t i = 0; i < typed.size();) {
        text::Utf8Sequence sequence = text::DecodeUtf8Sequence(typed, i);
        if (sequence.ok()) characters.push_back(sequence.codePoint);
        i += sequence.length;
    }
    return characters;
}

}  // namespace

bool InputField::Accepts(char32_t c, const std::u32string& current) const {
    // Control characters are refused for every content type, so a typed tab or newline cannot
    // enter.
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType_) {
        case ContentType::Integer: return IsDigit(c) || (c == U'-' && current.empty());
        case ContentType::Decimal:
            return IsDigit(c) || (c == U'-' && current.empty()) ||
                   (c == U'.' && current.find(U'.') == std::u32string::npos);
        case ContentType::Email:
            return IsDigit(c) || IsAsciiLetter(c) ||
                   std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) != std::u32string_view::npos;
        case ContentType::Name: return IsAsciiLetter(c) || c == U' ' || c == U'.' || c == U'\'' || c >= 0xC0;
        case ContentType::Standard:
        case ContentType::Password: return true;
    }
    return true;
}

std::size_t InputField::Type(std::string_view typed) {
    std::size_t kept = 0;
    std::u32string current = text::DecodeUtf8(text_);
    for (char32_t c : TypedCharacters(typed)) {
        if (characterLimit_ != 0 && current.size() >= characterLimit_) break;
        // A refused character is skipped and the rest are still tried: "1-2" typed into an empty
        // Integer field leaves "12" and returns 2.
        if (!Accepts(c, current)) continue;
        current.push_back(c);
        ++kept;
    }
    if (kept == 0) return 0;
    text_ = text::EncodeUtf8(current);
    if (onValueChanged_) onValueChanged_(text_);
    return kept;
}

void InputField::SetText(std::string_view text) {
    // The text is emptied so that Type filters and limits from nothing, and the handler is set
    // aside so that Type does not call it. It is then told at most once, and not at all when the
    // filtered text equals the old one.
    std::string previous = std::exchange(text_, {});
    auto handler = std::exchange(onValueChanged_, nullptr);
    Type(text);
    onValueChanged_ = std::move(handler);
    if (text_ != previous && onValueChanged_) onValueChanged_(text_);
}

void InputField::Backspace() {
    std::u32string current = text::DecodeUtf8(text_);
    if (current.empty()) return;
    current.pop_back();
    text_ = text::EncodeUtf8(current);
    if (onValueChanged_) onValueChanged_(text_);
}

void InputField::EndEdit() {
    // Cleared first, so the handler already finds the field unfocused.
    focused_ = false;
    if (onEndEdit_) onEndEdit_(text_);
}

std::string InputField::DisplayText() const {
    if (text_.empty()) return placeholder_;
    if (contentType_ != ContentType::Password) return text_;
    std::string dots;
    // One dot for each code point, not each byte.
    for (std::size_t i = 0; i < text::DecodeUtf8(text_).size(); ++i) dots += "\u2022";
    return dots;
}

}  // namespace platform
