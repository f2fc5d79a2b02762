#include "rules/PracticeDice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptedRandomSource.h"
#include "rules/SeededRandomSource.h"

namespace rules {
namespace {

struct DrawCase {
    const char* name;
    bool isAllTokensInYard;
    bool isBotWinner;
    std::vector<int> draws;
    int expectedValue;
    std::vector<int> expectedBounds;
    int expectedCount;
};

TEST(PracticeDiceTest, ASixComesFromTheFirstDrawUnderItsLimitAndOtherwiseOneToFive) {
    const DrawCase cases[] = {
        {"five of twenty is a six", true, false, {5}, 6, {20}, 1},
        {"six of twenty is not", false, false, {6, 2}, 3, {20, 5}, 0},
        {"the other draw never gives a six", false, false, {19, 4}, 5, {20, 5}, 0},
        {"bot winner with a token out: three of twenty is not a six", false, true, {3, 0}, 1, {20, 5}, 0},
        {"bot winner with a token out: two of twenty is", false, true, {2}, 6, {20}, 1},
        {"bot winner with every token in the yard keeps the usual limit", true, true, {5}, 6, {20}, 1},
    };
    for (const DrawCase& c : cases) {
        PracticeDice dice;
        ScriptedRandomSource random(c.draws);
        EXPECT_EQ(dice.GetDiceNumber(c.isAllTokensInYard, c.isBotWinner, random), c.expectedValue) << c.name;
        EXPECT_EQ(random.Bounds(), c.expectedBounds) << c.name;
        EXPECT_EQ(dice.ContinuesSixAppearCount(), c.expectedCount) << c.name;
    }
}

TEST(PracticeDiceTest, TheRollAfterASixDrawsOnlyOneToFiveAndResetsTheCount) {
    PracticeDice dice;
    ScriptedRandomSource random({0, 4, 0});
    ASSERT_EQ(dice.GetDiceNumber(false, false, random), 6);
    EXPECT_EQ(dice.GetDiceNumber(false, false, random), 5);
    EXPECT_EQ(dice.ContinuesSixAppearCount(), 0);
    EXPECT_EQ(random.Bounds(), (std::vector<int>{20, 5}));
    EXPECT_EQ(dice.GetDiceNumber(false, false, random), 6) << "the count is back at 0, so sixes can come again";
}

struct SixFractionCase {
    const char* name;
    bool isAllTokensInYard;
    bool isBotWinner;
    // The chance of a six while the count is 0.
    double sixChance;
};

// From the counter rule: while the count is 0 a roll is a six with chance p and the count goes to 1; at 1
// the next roll is one to five for certain and the count returns to 0. So the rolls split into cycles that
// are either one non-six (chance 1 - p) or a six and a non-six (chance p). Per cycle: p sixes, 1 + p rolls
// on average, and the long-run six fraction is f = p / (1 + p): 3/13 for p = 6/20, 3/23 for p = 3/20.
// Its spread over N rolls follows from the cycles too: the cycle's deviation X = sixes - f * rolls is -f
// (chance 1 - p) or 1 - 2f (chance p), with mean 0, and the N / (1 + p) cycles give the fraction a
// variance of Var(X) / ((1 + p) * N). Five of those standard deviations is the tolerance (about 0.0015
// for a million rolls): a rule that is off by even a point of six chance lands far outside it.
TEST(PracticeDiceTest, OverALongRunNoSeatRollsTwoSixesInARowAndSixesComeAsTheCounterImplies) {
    const SixFractionCase cases[] = {
        {"practice", false, false, 6.0 / 20.0},
        {"bot winner with tokens out", false, true, 3.0 / 20.0},
        {"bot winner, everything in the yard", true, true, 6.0 / 20.0},
    };
    constexpr int ROLLS = 1'000'000;
    for (const SixFractionCase& c : cases) {
        PracticeDice dice;
        SeededRandomSource random(20240601);
        int sixes = 0;
        int sixesInARow = 0;
        bool isLastSix = false;
        for (int roll = 0; roll < ROLLS; ++roll) {
            const int value = dice.GetDiceNumber(c.isAllTokensInYard, c.isBotWinner, random);
            ASSERT_GE(value, 1);
            ASSERT_LE(value, 6);
            const bool isSix = value == 6;
            sixesInARow += isSix && isLastSix;
            sixes += isSix;
            isLastSix = isSix;
        }
        const double p = c.sixChance;
        const double expectedFraction = p / (1 + p);
        const double cycleVariance =
            (1 - p) * expectedFraction * expectedFraction + p * std::pow(1 - 2 * expectedFraction, 2);
        const double tolerance = 5 * std::sqrt(cycleVariance / ((1 + p) * ROLLS));
        EXPECT_EQ(sixesInARow, 0) << c.name;
        EXPECT_NEAR(static_cast<double>(sixes) / ROLLS, expectedFraction, tolerance) << c.name;
    }
}

}  // namespace
}  // namespace rules
