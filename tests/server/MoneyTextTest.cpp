// Amounts travel as decimal text and live as integer paise; the conversion must never round or accept junk.
#include <gtest/gtest.h>

#include "server/common/Money.h"

namespace server {
namespace {

// One text and the paise it must give. A case with nullopt expects a refusal, which keeps junk
// apart from a real zero: "0" gives 0, while "" gives nothing.
struct MoneyText {
    const char* text;
    std::optional<std::int64_t> paise;
};

class MoneyParseTest : public ::testing::TestWithParam<MoneyText> {};

TEST_P(MoneyParseTest, ReadsExactPaiseOrNothing) { EXPECT_EQ(Money::ParsePaise(GetParam().text), GetParam().paise); }

// At most two decimals are read: "99.5" is 9950, but "1.234" is refused and not cut to 123. Twelve
// digits before the point still pass, thirteen do not.
INSTANTIATE_TEST_SUITE_P(Texts, MoneyParseTest,
                         ::testing::Values(MoneyText{"100", 10000}, MoneyText{"99.5", 9950}, MoneyText{"99.50", 9950},
                                           MoneyText{"0.01", 1}, MoneyText{"0", 0}, MoneyText{"", std::nullopt},
                                           MoneyText{"-5", std::nullopt}, MoneyText{"1.234", std::nullopt},
                                           MoneyText{"1.", std::nullopt}, MoneyText{".5", std::nullopt},
                                           MoneyText{"1e3", std::nullopt}, MoneyText{" 5", std::nullopt},
                                           MoneyText{"1234567890123", std::nullopt},
                                           MoneyText{"999999999999.99", 99999999999999}));

TEST(MoneyFormatTest, WritesTheShortestDecimal) {
    // A trailing zero is dropped, so 1250 becomes "12.5". The sign must survive when the whole
    // part is 0: -1 becomes "-0.01".
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {15000, "150"}, {25075, "250.75"}, {50, "0.5"}, {-10000, "-100"}, {-1, "-0.01"}, {1250, "12.5"}};
    for (const auto& [paise, text] : cases) EXPECT_EQ(Money::FormatPaise(paise), text) << paise;
}

}  // namespace
}  // namespace server
