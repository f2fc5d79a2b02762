// The count of wrong passwords per key: how long each further try waits, and what resets the count.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "RedisServer.h"
#include "server/auth/LoginThrottle.h"
#include "server/cluster/InProcessBus.h"
#include "server/cluster/RedisBus.h"
#include "server/cluster/WaitedAnswer.h"

namespace server::auth {
namespace {

// As the cases below trace it, the fifth failure starts the waits, the twentieth locks the key for
// 900 seconds, and a day without tries forgets the count.
constexpr ThrottleLimits kLimits{5, 20, 900, 24 * 60 * 60};

// Fails as soon as the key may try again, `count` times, on each node in turn.
void FailAsSoonAsAllowedOn(const std::vector<LoginThrottle*>& nodes, ManualClock& clock, int count,
                           const std::string& key = "key") {
    // Admit returns nothing when it lets a try in, and an admitted try counts as a failure until
    // Succeeded or Refund says otherwise. Waiting out Blocked first therefore makes each round
    // exactly one more failure. With two nodes, rounds 0, 2 and 4 land on the first and rounds 1
    // and 3 on the second.
    for (int i = 0; i < count; ++i) {
        LoginThrottle& node = *nodes[static_cast<std::size_t>(i) % nodes.size()];
        if (auto wait = node.Blocked(key)) clock.Advance(wait->seconds);
        ASSERT_FALSE(node.Admit(key)) << "failure " << i;
    }
}

void FailAsSoonAsAllowed(LoginThrottle& throttle, ManualClock& clock, int count) {
    FailAsSoonAsAllowedOn({&throttle}, clock, count);
}

// The wait doubles from the fifth failure: 1, 2, 4 seconds, and 32 at the tenth. The eleventh
// would give 64 but is capped at 60, which holds until the lock at twenty.
TEST(LoginThrottleTest, TriesWaitLongerAfterEachFailureAndLockAfterTwenty) {
    const struct {
        int failures;
        std::int64_t wait;  // 0: the next try may go on
        bool isLocked;
    } cases[] = {{0, 0, false},   {4, 0, false},   {5, 1, false},   {6, 2, false},   {7, 4, false},
                 {10, 32, false}, {11, 60, false}, {19, 60, false}, {20, 900, true}, {25, 900, true}};
    for (const auto& c : cases) {
        // Each case has its own clock and throttle, so no failures carry over from the case
        // before.
        ManualClock clock(1000);
        LoginThrottle throttle(kLimits, clock);
        FailAsSoonAsAllowed(throttle, clock, c.failures);
        const auto wait = throttle.Blocked("key");
        EXPECT_EQ(wait ? wait->seconds : 0, c.wait) << c.failures << " failures";
        EXPECT_EQ(wait && wait->isLocked, c.isLocked) << c.failures << " failures";
        // This Admit comes after both looks at the wait because an admitted try would itself raise
        // the count.
        EXPECT_EQ(throttle.Admit("key").has_value(), c.wait > 0) << "a try that must wait is refused";
        EXPECT_FALSE(throttle.Blocked("other")) << "another key counts apart";
    }
}

// The clock stands still, so the one second that the fifth try earns never passes and tries six to
// twelve are refused. This holds only because Admit counts a try when it starts, not when its
// password turns out wrong.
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
    // Seven failures leave a wait of 4 seconds. Success drops the count to zero, so the next five
    // failures end at a wait of 1 second rather than at a higher step.
    FailAsSoonAsAllowed(throttle, clock, 7);
    throttle.Succeeded("key");
    EXPECT_FALSE(throttle.Blocked("key"));
    FailAsSoonAsAllowed(throttle, clock, 5);
    EXPECT_TRUE(throttle.Blocked("key"));
    // The refund takes the count from five to four, which is below the first wait, so the key is
    // free although the clock has not moved.
    throttle.Refund("key");
    EXPECT_FALSE(throttle.Blocked("key"));

    // Thirty more failures on top of the four left pass twenty, so the key is locked. Exactly one
    // day after the last failure is already enough to forget them.
    FailAsSoonAsAllowed(throttle, clock, 30);
    clock.Advance(24 * 60 * 60);
    EXPECT_FALSE(throttle.Blocked("key"));
    // Had the old count survived, this try would add to it and the key would be blocked again.
    EXPECT_FALSE(throttle.Admit("key"));
    EXPECT_FALSE(throttle.Blocked("key")) << "the forgotten failures start again from one";
}

TEST(LoginThrottleTest, KeepsABoundedNumberOfKeysDroppingTheLeastRecentFirst) {
    ManualClock clock(1000);
    // With both failure limits at one, a single try locks its key, so Blocked tells whether the
    // throttle still remembers it. The last argument is the number of keys kept.
    LoginThrottle throttle(ThrottleLimits{1, 1, 900, 24 * 60 * 60}, clock, 10);
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(throttle.Admit("key" + std::to_string(i)));
        // Distinct times make key0 the least recently used beyond doubt. Only ten seconds pass in
        // all, far less than the 900 of the lock, so a free key0 can only have been dropped.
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

enum class BusKind { InProcess, Redis };

// Two nodes of a cluster, each with its own throttle, counting on one shared bus: in memory, or on a
// private redis-server with the web API's own kind of bus (answers on its thread).
class TwoNodes {
public:
    // Builds from the bottom up: the buses, the shared counts on them, the throttles on those. The
    // buses start last, when everything that uses them exists.
    TwoNodes(BusKind kind, ManualClock& clock) {
        const cluster::ClusterBus::Poster inlinePoster = [](std::function<void()> work) { work(); };
        if (kind == BusKind::InProcess) {
            // Both buses join the same space, which is what lets one node see the other's counts.
            auto space = cluster::InProcessBus::NewSpace();
            firstBus_ = std::make_unique<cluster::InProcessBus>(space, inlinePoster);
            secondBus_ = std::make_unique<cluster::InProcessBus>(space, inlinePoster);
        } else {
            // The server is created first because the buses need its socket path.
            redis_ = std::make_unique<testsupport::RedisServer>();
            const cluster::RedisAddress address{"", 0, redis_->SocketPath()};
            firstBus_ = std::make_unique<cluster::RedisBus>(address, inlinePoster);
            secondBus_ = std::make_unique<cluster::RedisBus>(address, inlinePoster);
        }
        // The same prefix on both nodes makes them count under the same store key. StoreForgets
        // spells it out too, so the two must stay equal.
        firstShared_ = std::make_unique<SharedFailures>(*firstBus_, "login:");
        secondShared_ = std::make_unique<SharedFailures>(*secondBus_, "login:");
        first = std::make_unique<LoginThrottle>(kLimits, clock, 100000, firstShared_.get());
        second = std::make_unique<LoginThrottle>(kLimits, clock, 100000, secondShared_.get());
        firstBus_->Start();
        secondBus_->Start();
    }
    // In memory, the first bus may already have been stopped by FirstNodeLosesTheStore, so Stop
    // has to bear a second call.
    ~TwoNodes() {
        firstBus_->Stop();
        secondBus_->Stop();
    }

    std::string StartError() const { return redis_ ? redis_->StartError() : ""; }
    // The default time point is the clock's epoch, so a connection of any age counts as new
    // enough.
    bool BothConnected() const { return ConnectedAfter(*firstBus_, {}) && ConnectedAfter(*secondBus_, {}); }
    // The store restarts empty: the key is gone for every node.
    bool StoreForgets(const std::string& key) {
        if (!redis_) {
            // There is no server to restart in memory, so the key alone is removed, released with
            // the value just read.
            firstBus_->Get("login:" + key, [this, key](std::optional<std::string> value) {
                if (value) firstBus_->Release("login:" + key, *value);
            });
            return true;
        }
        // Both times are taken before the restart. Taken afterwards, they could belong to the new
        // connection, and ConnectedAfter would wait in vain for a still newer one. Reading them
        // without a check relies on SetUp having seen both buses connected.
        const auto firstSince = *firstBus_->ConnectedSince();
        const auto secondSince = *secondBus_->ConnectedSince();
        return redis_->Restart() && ConnectedAfter(*firstBus_, firstSince) && ConnectedAfter(*secondBus_, secondSince);
    }
    // The first node loses the store (and with Redis, so does the second).
    void FirstNodeLosesTheStore() {
        if (redis_) {
            redis_->Stop();
        } else {
            firstBus_->Stop();
        }
    }

    std::unique_ptr<LoginThrottle> first;
    std::unique_ptr<LoginThrottle> second;

private:
    // A bus notices a lost connection only when it next sends: probes until a value put through its own
    // connection reads back on a connection newer than `since`, with a bound.
    static bool ConnectedAfter(cluster::ClusterBus& bus, std::chrono::steady_clock::time_point since) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            bus.Put("probe", "up", std::chrono::milliseconds(0));
            // Turns the bus's callback into a wait that ends at the same deadline as the loop.
            const auto value = cluster::WaitedAnswer<std::optional<std::string>>(
                [&bus](auto done) { bus.Get("probe", std::move(done)); }, deadline);
            const auto connected = bus.ConnectedSince();
            // The value alone could have come back over the old connection; the connection's start
            // time rules that out.
            if (value && *value == "up" && connected && *connected > since) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Declared before the buses, so the server is destroyed after them.
    std::unique_ptr<testsupport::RedisServer> redis_;
    std::unique_ptr<cluster::ClusterBus> firstBus_;
    std::unique_ptr<cluster::ClusterBus> secondBus_;
    std::unique_ptr<SharedFailures> firstShared_;
    std::unique_ptr<SharedFailures> secondShared_;
};

class SharedLoginThrottleTest : public ::testing::TestWithParam<BusKind> {
protected:
    // Every test gets a new pair on an empty store, so they can all use the same key. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        nodes = std::make_unique<TwoNodes>(GetParam(), clock);
        ASSERT_EQ(nodes->StartError(), "");
        ASSERT_TRUE(nodes->BothConnected());
    }

    // The throttles go on reading this clock, so it is declared before the nodes and outlives
    // them.
    ManualClock clock{1000};
    std::unique_ptr<TwoNodes> nodes;
};

TEST_P(SharedLoginThrottleTest, TriesSpreadOverTwoNodesWaitAndLockAfterTheCountOfOne) {
    const struct {
        int failures;
        std::int64_t wait;
        bool isLocked;
    } cases[] = {{4, 0, false}, {5, 1, false}, {6, 2, false}, {19, 60, false}, {20, 900, true}};
    for (const auto& c : cases) {
        // The nodes are shared by all cases, so each case counts under its own key and starts from
        // zero.
        const std::string key = "key-" + std::to_string(c.failures);
        FailAsSoonAsAllowedOn({nodes->first.get(), nodes->second.get()}, clock, c.failures, key);
        // At five failures the first node took three and the second two, yet both must report the
        // wait for five.
        for (LoginThrottle* node : {nodes->first.get(), nodes->second.get()}) {
            const auto wait = node->Blocked(key);
            EXPECT_EQ(wait ? wait->seconds : 0, c.wait) << c.failures << " failures";
            EXPECT_EQ(wait && wait->isLocked, c.isLocked) << c.failures << " failures";
        }
    }
}

// Forty tries from four threads, two per node, race on a clock that never moves. Only the five
// that come before the first wait may pass.
TEST_P(SharedLoginThrottleTest, TriesSideBySideOnBothNodesGetNoMoreChancesThanOneAfterAnother) {
    std::atomic<int> admitted{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 4; ++i) {
        LoginThrottle& node = i % 2 == 0 ? *nodes->first : *nodes->second;
        guessers.emplace_back([&node, &admitted] {
            for (int j = 0; j < 10; ++j) admitted += node.Admit("key") ? 0 : 1;
        });
    }
    for (auto& guesser : guessers) guesser.join();
    EXPECT_EQ(admitted, 5);
}

TEST_P(SharedLoginThrottleTest, ASuccessOrARefundOnOneNodeHoldsOnTheOther) {
    FailAsSoonAsAllowedOn({nodes->first.get(), nodes->second.get()}, clock, 7);
    // Asking the first node here makes it see the count of seven, so the check after the success
    // proves that it drops what it saw.
    ASSERT_TRUE(nodes->first->Blocked("key"));
    nodes->second->Succeeded("key");
    EXPECT_FALSE(nodes->first->Blocked("key")) << "the first node still held its own count";
    FailAsSoonAsAllowedOn({nodes->first.get(), nodes->second.get()}, clock, 5);
    ASSERT_TRUE(nodes->second->Blocked("key"));
    nodes->first->Refund("key");
    EXPECT_FALSE(nodes->second->Blocked("key"));
}

TEST_P(SharedLoginThrottleTest, ALostStoreLeavesEachNodeCountingOnFromWhatItLastSaw) {
    // The second node made the sixth try. The question to the first node on the next line lets it
    // see six as well.
    FailAsSoonAsAllowedOn({nodes->first.get(), nodes->second.get()}, clock, 6);
    ASSERT_EQ(Seconds(nodes->first->Blocked("key")), 2);

    // The store restarted empty: a node that saw the count keeps it rather than open the gate.
    ASSERT_TRUE(nodes->StoreForgets("key"));
    EXPECT_EQ(Seconds(nodes->second->Blocked("key")), 2);
    // The wait for six failures runs out, so the next try on the second node becomes the seventh.
    // The first node then reports 4 seconds, a count it can only have learnt from the store.
    clock.Advance(2);
    EXPECT_FALSE(nodes->second->Admit("key"));
    EXPECT_EQ(Seconds(nodes->second->Blocked("key")), 4) << "the seventh failure, counted in the store again";

    // The first node's bus is gone: it counts alone, on from the seven it last saw.
    ASSERT_EQ(Seconds(nodes->first->Blocked("key")), 4);
    nodes->FirstNodeLosesTheStore();
    // Without the store the node still refuses, by its own count of seven. Once the 4 seconds are
    // over, its next try is the eighth and the wait doubles to 8.
    EXPECT_EQ(Seconds(nodes->first->Admit("key")), 4);
    clock.Advance(4);
    EXPECT_FALSE(nodes->first->Admit("key"));
    EXPECT_EQ(Seconds(nodes->first->Blocked("key")), 8);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SharedLoginThrottleTest, ::testing::Values(BusKind::InProcess, BusKind::Redis),
                         [](const auto& info) { return info.param == BusKind::Redis ? "Redis" : "InProcess"; });

}  // namespace
}  // namespace server::auth
