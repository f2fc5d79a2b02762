/*
 * Checks a seeded random source: equal seeds repeat the same sequence, integer ranges stop short
 * of the upper bound, and real ranges are allowed to touch it.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random first(42), second(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(first.Range(0, 1000), second.Range(0, 1000));
}

TEST(RandomTest, IntegerRangeExcludesItsUpperBoundAndReachesEveryValue) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        int value = random.Range(1, 7);
        ASSERT_GE(value, 1);
        ASSERT_LT(value, 7);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    // An empty range, with both bounds equal, gives that bound, although the upper bound is
    // excluded otherwise.
    EXPECT_EQ(random.Range(5, 5), 5);
}

TEST(RandomTest, RealRangeStaysInsideItsBounds) {
    Random random(9);
    for (int i = 0; i < 1000; ++i) {
        double value = random.Range(1.0, 2.0);
        ASSERT_GE(value, 1.0);
        ASSERT_LE(value, 2.0);
    }
}

}  // namespace
}  // namespace platform
