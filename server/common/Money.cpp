/*
 * Converts between decimal text and integer paise without floating point; malformed text gives an
 * empty result.
 */
#include "server/common/Money.h"

#include <cstdlib>

namespace server {

std::optional<std::int64_t> Money::ParsePaise(std::string_view text) {
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Twelve digits times 100 stay far below the 64-bit limit, so the sums below cannot overflow.
    if (whole.empty() || whole.size() > 12) return std::nullopt;
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2)) return std::nullopt;
    std::int64_t paise = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        paise = paise * 10 + (c - '0');
    }
    paise *= 100;
    // The first decimal counts tens of paise, the second single ones: "99.5" gives 9900 + 50 =
    // 9950.
    std::int64_t scale = 10;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        paise += (c - '0') * scale;
        scale /= 10;
    }
    return paise;
}

std::string Money::FormatPaise(std::int64_t paise) {
    const bool negative = paise < 0;
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(paise + 1)) + 1 : static_cast<std::uint64_t>(paise);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 100);
    const unsigned fraction = static_cast<unsigned>(magnitude % 100);
    if (fraction == 0) return text;
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    // 25050 ends as "250.5", while 25005 keeps its zero as "250.05".
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    return text;
}

}  // namespace server
