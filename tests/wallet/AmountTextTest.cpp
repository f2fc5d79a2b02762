/*
 * Checks how AmountText turns text into amounts and amounts into text. The strict readers,
 * ReadWhole and ReadDecimal, return no value for text they refuse, while WholePartOf and
 * ReadBalance fall back to 0.
 */
#include "wallet/AmountText.h"

#include <gtest/gtest.h>

namespace {

// Leading zeros are accepted, and the limit lies at nine digits: 1000000000 is refused although
// std::int64_t could hold it.
TEST(AmountTextTest, WholeAmountsAreDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"50", 50},
        {"050", 50},
        {"0", 0},
        {"999999999", 999999999},
        {"", std::nullopt},
        {"5.0", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"5a", std::nullopt},
        {"1000000000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AmountText::ReadWhole(c.text), c.value) << c.text;
}

TEST(AmountTextTest, DecimalAmountsHaveDigitsOnBothSidesOfOnePointAndAtMostTwoAfterIt) {
    struct Case {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"99.5", 99.5f},      {"100", 100.0f},       {"0.05", 0.05f},         {"250.75", 250.75f},
        {"1.", std::nullopt}, {".5", std::nullopt},  {"1.234", std::nullopt}, {"1.2.3", std::nullopt},
        {"", std::nullopt},   {"1e3", std::nullopt}, {"-1", std::nullopt},    {"1,5", std::nullopt},
    };
    // Compared exactly, so "0.05" must give the very float that the literal 0.05f gives.
    for (const Case& c : cases) EXPECT_EQ(AmountText::ReadDecimal(c.text), c.value) << c.text;
}

TEST(AmountTextTest, BalancesReadAsNumbersAndBoundsShowInTheirShortestForm) {
    EXPECT_EQ(AmountText::WholePartOf("250.75"), 250);
    // The fraction is cut off towards zero; rounding down would give -4.
    EXPECT_EQ(AmountText::WholePartOf("-3.5"), -3);
    EXPECT_EQ(AmountText::WholePartOf("000"), 0);
    EXPECT_EQ(AmountText::WholePartOf("lots"), 0);
    EXPECT_EQ(AmountText::WholePartOf(""), 0);
    EXPECT_FLOAT_EQ(AmountText::ReadBalance("1234.56"), 1234.56f);
    EXPECT_FLOAT_EQ(AmountText::ReadBalance("nan"), 0);
    EXPECT_EQ(AmountText::Shortest(100), "100");
    EXPECT_EQ(AmountText::Shortest(99.5f), "99.5");
    EXPECT_EQ(AmountText::Shortest(AmountText::ReadBalance("250.75")), "250.75");
    // The nearest float to 1234.56 is about 1234.56006, so Shortest has to stop at the digits that
    // identify the float.
    EXPECT_EQ(AmountText::Shortest(AmountText::ReadBalance("1234.56")), "1234.56");
    EXPECT_EQ(AmountText::Shortest(0), "0");
}

}  // namespace
