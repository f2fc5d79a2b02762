/*
 * Parses and prints money amounts without using the locale. The strict readers return nothing for
 * text they refuse, while the two balance readers fall back to 0.
 */
#include "wallet/AmountText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> AmountText::ReadWhole(std::string_view text) {
    // Nine digits at most fit easily in 64 bits, so the conversion below needs no error check.
    if (text.empty() || text.size() > MaxDigits || !AllDigits(text)) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<float> AmountText::ReadDecimal(std::string_view text) {
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    // Without a point, point + 1 would wrap to 0 and take the whole text as the fraction.
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > MaxDigits || !AllDigits(whole)) return std::nullopt;
    // An empty fraction is refused only when there was a point: "5" passes, "5." does not.
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2 || !AllDigits(fraction)))
        return std::nullopt;
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

float AmountText::ReadBalance(std::string_view balance) {
    float value = 0;
    auto [end, error] = std::from_chars(balance.data(), balance.data() + balance.size(), value);
    // Comparing `end` refuses trailing characters, as in "12abc"; isfinite is needed because
    // from_chars accepts "inf" and "nan".
    if (balance.empty() || error != std::errc() || end != balance.data() + balance.size() || !std::isfinite(value))
        return 0;
    return value;
}

std::int64_t AmountText::WholePartOf(std::string_view balance) {
    // A double keeps whole parts that a float would round: "16777217" would become 16777216.
    double value = 0;
    auto [end, error] = std::from_chars(balance.data(), balance.data() + balance.size(), value);
    if (balance.empty() || error != std::errc() || end != balance.data() + balance.size() || !std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::trunc(value));
}

std::string AmountText::Shortest(float value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return std::to_string(value);
    return std::string(text, end);
}
