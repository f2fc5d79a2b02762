// The count of wrong passwords per key: how long each further try waits, and what resets the count.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "server/auth/LoginThrottle.h"
#include "server/cluster/InProcessBus.h"

namespace server::auth {
namespace {

constexpr ThrottleLimits kLimits{5, 20, 900, 24 * 60 * 60};

// Fails as soon as the key may try again, `count` times, on each node in turn.
void FailAsSoonAsAllowedOn(const std::vector<LoginThrottle*>& nodes, ManualClock& clock, int count) {
    for (int i = 0; i < count; ++i) {
        LoginThrottle& node = *nodes[static_cast<std::size_t>(i) % nodes.size()];
        if (auto wait = node.Blocked("key")) clock.Advance(wait->seconds);
        ASSERT_FALSE(node.Admit("key")) << "failure " << i;
    }
}

void FailAsSoonAsAllowed(LoginThrottle& throttle, ManualClock& clock, int count) {
    FailAsSoonAsAllowedOn({&throttle}, clock, count);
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

// The seconds a try must wait; 0 when it may go on.
std::int64_t Seconds(const std::optional<LoginThrottle::Wait>& wait) { return wait ? wait->seconds : 0; }

// Two nodes of a cluster, each with its own throttle, counting on one shared bus.
class TwoNodes {
public:
    explicit TwoNodes(ManualClock& clock)
        : first_(space_, Inline()),
          second_(space_, Inline()),
          firstShared_(first_, "login:"),
          secondShared_(second_, "login:"),
          first(kLimits, clock, 100000, &firstShared_),
          second(kLimits, clock, 100000, &secondShared_) {
        first_.Start();
        second_.Start();
    }

    static cluster::ClusterBus::Poster Inline() {
        return [](std::function<void()> work) { work(); };
    }
    void LoseFirstNodesBus() { first_.Stop(); }
    // What a Redis that restarted empty looks like: the key is gone for every node.
    void StoreForgets(const std::string& key) {
        first_.Get("login:" + key, [this, key](std::optional<std::string> value) {
            if (value) first_.Release("login:" + key, *value);
        });
    }

private:
    std::shared_ptr<cluster::InProcessBus::Space> space_ = cluster::InProcessBus::NewSpace();
    cluster::InProcessBus first_;
    cluster::InProcessBus second_;
    SharedFailures firstShared_;
    SharedFailures secondShared_;

public:
    LoginThrottle first;
    LoginThrottle second;
};

TEST(SharedLoginThrottleTest, TriesSpreadOverTwoNodesWaitAndLockAfterTheCountOfOne) {
    const struct {
        int failures;
        std::int64_t wait;
        bool isLocked;
    } cases[] = {{4, 0, false}, {5, 1, false}, {6, 2, false}, {19, 60, false}, {20, 900, true}};
    for (const auto& c : cases) {
        ManualClock clock(1000);
        TwoNodes nodes(clock);
        FailAsSoonAsAllowedOn({&nodes.first, &nodes.second}, clock, c.failures);
        for (LoginThrottle* node : {&nodes.first, &nodes.second}) {
            const auto wait = node->Blocked("key");
            EXPECT_EQ(wait ? wait->seconds : 0, c.wait) << c.failures << " failures";
            EXPECT_EQ(wait && wait->isLocked, c.isLocked) << c.failures << " failures";
        }
    }
}

TEST(SharedLoginThrottleTest, TriesSideBySideOnBothNodesGetNoMoreChancesThanOneAfterAnother) {
    ManualClock clock(1000);
    TwoNodes nodes(clock);
    std::atomic<int> admitted{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 4; ++i) {
        LoginThrottle& node = i % 2 == 0 ? nodes.first : nodes.second;
        guessers.emplace_back([&node, &admitted] {
            for (int j = 0; j < 10; ++j) admitted += node.Admit("key") ? 0 : 1;
        });
    }
    for (auto& guesser : guessers) guesser.join();
    EXPECT_EQ(admitted, 5);
}

TEST(SharedLoginThrottleTest, ASuccessOrARefundOnOneNodeHoldsOnTheOther) {
    ManualClock clock(1000);
    TwoNodes nodes(clock);
    FailAsSoonAsAllowedOn({&nodes.first, &nodes.second}, clock, 7);
    ASSERT_TRUE(nodes.first.Blocked("key"));
    nodes.second.Succeeded("key");
    EXPECT_FALSE(nodes.first.Blocked("key")) << "the first node still held its own count";
    FailAsSoonAsAllowedOn({&nodes.first, &nodes.second}, clock, 5);
    ASSERT_TRUE(nodes.second.Blocked("key"));
    nodes.first.Refund("key");
    EXPECT_FALSE(nodes.second.Blocked("key"));
}

TEST(SharedLoginThrottleTest, ALostStoreLeavesEachNodeCountingOnFromWhatItLastSaw) {
    ManualClock clock(1000);
    TwoNodes nodes(clock);
    FailAsSoonAsAllowedOn({&nodes.first, &nodes.second}, clock, 6);
    ASSERT_EQ(Seconds(nodes.first.Blocked("key")), 2);

    // The store restarted empty: a node that saw the count keeps it rather than open the gate.
    nodes.StoreForgets("key");
    EXPECT_EQ(Seconds(nodes.second.Blocked("key")), 2);
    clock.Advance(2);
    EXPECT_FALSE(nodes.second.Admit("key"));
    EXPECT_EQ(Seconds(nodes.second.Blocked("key")), 4) << "the seventh failure, counted in the store again";

    // The first node's bus is gone: it counts alone, on from the seven it last saw.
    ASSERT_EQ(Seconds(nodes.first.Blocked("key")), 4);
    nodes.LoseFirstNodesBus();
    EXPECT_EQ(Seconds(nodes.first.Admit("key")), 4);
    clock.Advance(4);
    EXPECT_FALSE(nodes.first.Admit("key"));
    EXPECT_EQ(Seconds(nodes.first.Blocked("key")), 8);
}

}  // namespace
}  // namespace server::auth
