#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class ContentType { Standard, Integer, Decimal, Email, Password, Name };

// A one-line text entry. Typed characters are filtered by the content type (digits for numbers, the
// characters of an address for e-mail, letters and spaces for names, anything printable otherwise) and cut
// at the character limit (0: none); bytes that are not well-formed UTF-8 are left out, so the text is always
// well-formed. Passwords show as dots.
class InputField : public Component {
public:
    InputField() = default;

    const std::string& GetText() const { return text_; }
    // Replaces the text as if typed afresh: filtered and limited like typing.
    void SetText(std::string_view text);
    // Adds typed text at the end; returns the number of characters kept.
    std::size_t Type(std::string_view typed);
    void Backspace();
    // Ends editing (focus leaves, or Enter): tells the end-edit handler.
    void EndEdit();

    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType type) { contentType_ = type; }
    std::size_t CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(std::size_t limit) { characterLimit_ = limit; }
    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    const Color& TextColor() const { return textColor_; }
    void SetTextColor(Color color) { textColor_ = color; }
    // What is drawn: the text (dots for a password) or the placeholder when empty.
    std::string DisplayText() const;
    bool ShowsPlaceholder() const { return text_.empty(); }

    bool IsFocused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }

    void SetOnValueChanged(std::function<void(const std::string&)> handler) { onValueChanged_ = std::move(handler); }
    void SetOnEndEdit(std::function<void(const std::string&)> handler) { onEndEdit_ = std::move(handler); }
    bool IsTapTarget() const override { return interactable_; }

private:
    // Whether a typed character may follow the text typed so far.
    bool Accepts(char32_t character, const std::u32string& current) const;

    std::string text_;
    std::string placeholder_;
    ContentType contentType_ = ContentType::Standard;
    std::size_t characterLimit_ = 0;
    int fontSize_ = 40;
    Color textColor_{0.1, 0.1, 0.15, 1};
    bool interactable_ = true;
    bool focused_ = false;
    std::function<void(const std::string&)> onValueChanged_;
    std::function<void(const std::string&)> onEndEdit_;
};

}  // namespace platform
