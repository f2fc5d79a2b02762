/*
 * Draws from seeded sources and checks what a rule relies on: that a seed repeats its sequence,
 * that draws are in range and evenly spread, and that degenerate bounds still give an answer.
 */
#include "rules/SeededRandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace rules {
namespace {

TEST(SeededRandomSourceTest, ASeedReplaysTheSameDrawsAndAnotherSeedDoesNot) {
    SeededRandomSource first(99), second(99), other(100);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const int draw = first.NextBelow(1000);
        EXPECT_EQ(draw, second.NextBelow(1000));
        differences += draw != other.NextBelow(1000);
    }
    // Unrelated draws below 1000 agree about once in a thousand, so a chance match or two is
    // tolerated.
    EXPECT_GT(differences, 90);
}

TEST(SeededRandomSourceTest, DrawsStayBelowTheBoundAndAreEquallyLikely) {
    SeededRandomSource random(5);
    constexpr int DRAWS = 600'000;
    const int bounds[] = {6, 20, 100};
    for (int bound : bounds) {
        std::array<int, 100> counts{};
        for (int i = 0; i < DRAWS; ++i) {
            const int draw = random.NextBelow(bound);
            // Asserted before the draw becomes an index, because a stray value would write outside
            // the array.
            ASSERT_GE(draw, 0);
            ASSERT_LT(draw, bound);
            ++counts[draw];
        }
        // Each count is binomial: five standard deviations of it bound a fair draw's spread.
        const double expected = static_cast<double>(DRAWS) / bound;
        // For bound 6 the expected count is 100000 and the tolerance about 1443.
        const double tolerance = 5 * std::sqrt(expected * (1 - 1.0 / bound));
        for (int value = 0; value < bound; ++value)
            EXPECT_NEAR(counts[value], expected, tolerance) << value << " of " << bound;
    }
}

TEST(SeededRandomSourceTest, ABoundOfOneOrLessAlwaysGivesZero) {
    SeededRandomSource random(1);
    for (int bound : {1, 0, -5}) EXPECT_EQ(random.NextBelow(bound), 0);
}

}  // namespace
}  // namespace rules
