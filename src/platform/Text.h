#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

#include <string>

namespace platform {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// A text label drawn inside its node's rectangle in DejaVu Sans. Long text wraps at the rectangle's width
// when wrapping is on; with shrink-to-fit the size steps down until the text fits the rectangle.
class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string text) : text_(std::move(text)) {}

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    const Color& GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    void SetAlpha(double alpha) { color_.a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
    bool IsBold() const { return bold_; }
    void SetBold(bool bold) { bold_ = bold; }
    HorizontalAlign GetHorizontalAlign() const { return horizontal_; }
    VerticalAlign GetVerticalAlign() const { return vertical_; }
    void SetAlign(HorizontalAlign horizontal, VerticalAlign vertical) {
        horizontal_ = horizontal;
        vertical_ = vertical;
    }
    bool Wraps() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    bool ShrinksToFit() const { return shrinkToFit_; }
    void SetShrinkToFit(bool shrink) { shrinkToFit_ = shrink; }
    // A soft dark shadow under the glyphs, for text over busy pictures.
    bool HasShadow() const { return shadow_; }
    void SetShadow(bool shadow) { shadow_ = shadow; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    std::string text_;
    int fontSize_ = 40;
    Color color_{1, 1, 1, 1};
    bool bold_ = false;
    HorizontalAlign horizontal_ = HorizontalAlign::Center;
    VerticalAlign vertical_ = VerticalAlign::Middle;
    bool wrap_ = true;
    bool shrinkToFit_ = false;
    bool shadow_ = false;
    bool enabled_ = true;
};

}  // namespace platform
