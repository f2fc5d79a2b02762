#include "platform/InputField.h"

#include <string_view>
#include <utility>

namespace platform {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string decoded;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            decoded.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        decoded.push_back(valid ? code : U'\uFFFD');
        i += valid ? length : 1;
    }
    return decoded;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string encoded;
    for (char32_t c : text) {
        if (c < 0x80) {
            encoded.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            encoded.push_back(static_cast<char>(0xC0 | (c >> 6)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            encoded.push_back(static_cast<char>(0xE0 | (c >> 12)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            encoded.push_back(static_cast<char>(0xF0 | (c >> 18)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return encoded;
}

bool InputField::Accepts(char32_t c, const std::u32string& current) const {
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
    std::u32string current = DecodeUtf8(text_);
    for (char32_t c : DecodeUtf8(typed)) {
        if (characterLimit_ != 0 && current.size() >= characterLimit_) break;
        if (!Accepts(c, current)) continue;
        current.push_back(c);
        ++kept;
    }
    if (kept == 0) return 0;
    text_ = EncodeUtf8(current);
    if (onValueChanged_) onValueChanged_(text_);
    return kept;
}

void InputField::SetText(std::string_view text) {
    std::string previous = std::exchange(text_, {});
    auto handler = std::exchange(onValueChanged_, nullptr);
    Type(text);
    onValueChanged_ = std::move(handler);
    if (text_ != previous && onValueChanged_) onValueChanged_(text_);
}

void InputField::Backspace() {
    std::u32string current = DecodeUtf8(text_);
    if (current.empty()) return;
    current.pop_back();
    text_ = EncodeUtf8(current);
    if (onValueChanged_) onValueChanged_(text_);
}

void InputField::EndEdit() {
    focused_ = false;
    if (onEndEdit_) onEndEdit_(text_);
}

std::string InputField::DisplayText() const {
    if (text_.empty()) return placeholder_;
    if (contentType_ != ContentType::Password) return text_;
    std::string dots;
    for (std::size_t i = 0; i < DecodeUtf8(text_).size(); ++i) dots += "\u2022";
    return dots;
}

}  // namespace platform
