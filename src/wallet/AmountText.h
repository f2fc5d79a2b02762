#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Amounts as the money screens read them. The player types amounts and the back end sends balances as
// decimal text; a text that is not a number is refused here, before anything is sent or compared.
class AmountText {
public:
    // Longer amounts are refused: no real deposit or payout has them, and they would not fit the arithmetic.
    static constexpr std::size_t MaxDigits = 9;

    // Digits only, at least one and at most MaxDigits: "050" is 50; "", "5.0", "-5", " 5" are refused.
    static std::optional<std::int64_t> ReadWhole(std::string_view text);
    // Digits with at most one decimal point that has digits on both sides ("99.5", "100"); at most MaxDigits
    // before the point and two after it, as money has. Anything else is refused.
    static std::optional<float> ReadDecimal(std::string_view text);
    // A balance as the back end sends it, as a number; 0 when the text is no number.
    static float ReadBalance(std::string_view balance);
    // The whole part of a balance as the back end sends it ("250.75" is 250, "-3.5" is -3); 0 when the text is
    // no number.
    static std::int64_t WholePartOf(std::string_view balance);
    // A bound as the player reads it: "100", "500", "99.5", "250.75".
    static std::string Shortest(float value);
};
