/*
 * Converts amounts with charconv, which ignores the locale, so the decimal separator stays a point
 * on every device.
 */
#include "online/AmountText.h"

#include <charconv>

std::string AmountText::Plain(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

float AmountText::ParseDecimal(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requires the whole text to be used: "12abc" gives 0, not 12.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}
