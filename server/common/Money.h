#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Amounts are integer paise everywhere inside the server; these convert at the edge. The text form is
// the shortest decimal: "150" for 15000, "250.75" for 25075, "0.5" for 50.
class Money {
public:
    // "100", "99.5", "99.50"; no sign, no exponent, at most two decimals, at most 10^12 rupees.
    static std::optional<std::int64_t> ParsePaise(std::string_view text);
    static std::string FormatPaise(std::int64_t paise);
};

}  // namespace server
