#pragma once

#include <string>
#include <string_view>

// Amounts as the online screens read and write them: balances and fees travel as decimal text.
class AmountText {
public:
    // The shortest decimal text that reads back as the value: 25 is "25", 10.5 is "10.5".
    static std::string Plain(float value);
    // The decimal at the start of the text up to its end ("100", "10.50", "000"); 0 when the text is no
    // decimal number.
    static float ParseDecimal(std::string_view text);
};
