// The count of wrong passwords per key: how long each further try waits, and what resets the count.
#include <gtest/gtest.h>

#include "server/auth/LoginThrottle.h"

namespace server::auth {
namespace {

constexpr ThrottleLimits kLimits{5, 20, 900, 24 * 60 * 60};

// Fails as soon as the key may try again, `count` times.
void FailAsSoonAsAllowed(LoginThrottle& throttle, ManualClock& clock, int count) {
    for (int i = 0; i < count; ++i) {
        if (auto wait = throttle.Blocked("key")) clock.Advance(wait->seconds);
        ASSERT_FALSE(throttle.Admit("key")) << "failure " << i;
    }
}

TEST(LoginThrottleTest, TriesWaitLongerAfterEachFailureAndLockAfterTwenty) {
    const struct {
        int failures;
        std::int64_t wait;  // 0: the next try may go on
        bool isLocked;
    } cases[] = {{0, 0, false},   {4, 0, false},   {5, 1, false},   {6, 2, false},   {7, 4, false},
                 {10, 32, false}, {11, 60, false}, {19, 60, false}, {20, 900, true}, {25, 900, true}};
    for (const auto& c : cases) {
        ManualClock clock(1000);
        LoginThrottle throttle(kLimits, clock);
        FailAsSoonAsAllowed(throttle, clock, c.failures);
        const auto wait = throttle.Blocked("key");
        EXPECT_EQ(wait ? wait->seconds : 0, c.wait) << c.failures << " failures";
        EXPECT_EQ(wait && wait->isLocked, c.isLocked) << c.failures << " failures";
        EXPECT_EQ(throttle.Admit("key").has_value(), c.wait > 0) << "a try that must wait is refused";
        EXPECT_FALSE(throttle.Blocked("other")) << "another key counts apart";
    }
}

TEST(LoginThrottleTest, TriesSideBySideGetNoMoreChancesThanOneAfterAnother) {
    ManualClock clock(1000);
    LoginThrottle throttle(kLimits, clock);
    int admitted = 0;
    for (int i = 0; i < 12; ++i) admitted += throttle.Admit("key") ? 0 : 1;
    EXPECT_EQ(admitted, 5);
}

TEST(LoginThrottleTest, SuccessForgetsRefundGivesOneBackAndQuietForgetsInADay) {
    ManualClock clock(1000);
    LoginThrottle throttle(kLimits, clock);
    FailAsSoonAsAllowed(throttle, clock, 7);
    throttle.Succeeded("key");
    EXPECT_FALSE(throttle.Blocked("key"));
    FailAsSoonAsAllowed(throttle, clock, 5);
    EXPECT_TRUE(throttle.Blocked("key"));
    throttle.Refund("key");
    EXPECT_FALSE(throttle.Blocked("key"));

    FailAsSoonAsAllowed(throttle, clock, 30);
    clock.Advance(24 * 60 * 60);
    EXPECT_FALSE(throttle.Blocked("key"));
    EXPECT_FALSE(throttle.Admit("key"));
    EXPECT_FALSE(throttle.Blocked("key")) << "the forgotten failures start again from one";
}

TEST(LoginThrottleTest, KeepsABoundedNumberOfKeysDroppingTheLeastRecentFirst) {
    ManualClock clock(1000);
    LoginThrottle throttle(ThrottleLimits{1, 1, 900, 24 * 60 * 60}, clock, 10);
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(throttle.Admit("key" + std::to_string(i)));
        clock.Advance(1);
    }
    ASSERT_TRUE(throttle.Blocked("key9"));
    ASSERT_FALSE(throttle.Admit("key10"));
    EXPECT_FALSE(throttle.Blocked("key0")) << "the oldest was dropped to make room";
    EXPECT_TRUE(throttle.Blocked("key9"));
    EXPECT_TRUE(throttle.Blocked("key10"));
}

}  // namespace
}  // namespace server::auth
