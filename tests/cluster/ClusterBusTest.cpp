// The bus contract, held by both forms: in memory (one process's nodes) and on a private redis-server.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "PostedWork.h"
#include "RedisServer.h"
#include "server/cluster/InProcessBus.h"
#include "server/cluster/RedisBus.h"

namespace server::cluster {
namespace {

using std::chrono::milliseconds;

enum class BusKind { InProcess, Redis };

// Two nodes' buses on one shared store, each posting to its own work queue.
class BusPair {
public:
    // Builds both nodes for the chosen form without starting them, so that a test can subscribe
    // first.
    explicit BusPair(BusKind kind) {
        if (kind == BusKind::InProcess) {
            // Both buses get the same space, which is what lets one node see the other's keys and
            // messages.
            auto space = InProcessBus::NewSpace();
            first = std::make_unique<InProcessBus>(space, Poster(firstWork));
            second = std::make_unique<InProcessBus>(space, Poster(secondWork));
            return;
        }
        // A failed start is not reported here, because GoogleTest's ASSERT macros cannot be used
        // in a constructor. The tests ask StartError before they go on.
        redis = std::make_unique<testsupport::RedisServer>();
        // Both buses reach the server through its socket path; no port is used.
        const RedisAddress address{"", 0, redis->SocketPath()};
        first = std::make_unique<RedisBus>(address, Poster(firstWork));
        second = std::make_unique<RedisBus>(address, Poster(secondWork));
    }
    // Stops both buses while the queues they post to and the server still exist.
    ~BusPair() {
        first->Stop();
        second->Stop();
    }

    // Wraps a queue as the function a bus calls to hand over its callbacks. It holds the queue by
    // reference, so the queue has to outlive the bus.
    static ClusterBus::Poster Poster(PostedWork& work) {
        return [&work](std::function<void()> job) { work.Post(std::move(job)); };
    }

    void Start() {
        first->Start();
        second->Start();
    }
    // Waits up to five seconds for both connections and returns false if either is still absent,
    // so a bus that cannot connect fails the test instead of hanging it.
    bool BothConnected() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(first->ConnectedSince() && second->ConnectedSince())) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }
    // The commands a bus sent so far are applied once an answer to a later one of its own is back.
    void Applied(ClusterBus& bus, PostedWork& work) { Get(bus, work, "applied"); }
    // Turns the callback into a plain return value by running the bus's own work queue until the
    // answer is in. The outer optional says whether an answer came, the inner one whether the key
    // exists. Without an answer the result is also nullopt, but the failed expectation has been
    // recorded by then.
    std::optional<std::string> Get(ClusterBus& bus, PostedWork& work, const std::string& key) {
        std::optional<std::optional<std::string>> answer;
        bus.Get(key, [&answer](std::optional<std::string> value) { answer = value; });
        EXPECT_TRUE(work.RunUntil([&answer] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }
    // The result has three states: won, lost, or empty when no answer came in time. Callers
    // compare it with true or false, and an empty result fails either way. The tests use a
    // lifetime of zero for keys that are to stay.
    std::optional<bool> Claim(ClusterBus& bus, PostedWork& work, const std::string& key, const std::string& value,
                              milliseconds lifetime = milliseconds(0)) {
        std::optional<bool> answer;
        bus.Claim(key, value, lifetime, [&answer](bool isWon) { answer = isWon; });
        work.RunUntil([&answer] { return answer.has_value(); });
        return answer;
    }

    // Works like Claim, but the value is set only if the key currently holds the expected one. An
    // empty result again means that no answer came.
    std::optional<bool> Swap(ClusterBus& bus, PostedWork& work, const std::string& key, const std::string& expected,
                             const std::string& value, milliseconds lifetime = milliseconds(0)) {
        std::optional<bool> answer;
        bus.Swap(key, expected, value, lifetime, [&answer](bool isSet) { answer = isSet; });
        work.RunUntil([&answer] { return answer.has_value(); });
        return answer;
    }

    // Null for the in-process form. Members are destroyed from the last to the first, so the buses
    // go before the queues they post to, and the server goes last. Moving these fields would break
    // that.
    std::unique_ptr<testsupport::RedisServer> redis;
    PostedWork firstWork;
    PostedWork secondWork;
    std::unique_ptr<ClusterBus> first;
    std::unique_ptr<ClusterBus> second;
};

class ClusterBusTest : public ::testing::TestWithParam<BusKind> {
protected:
    // Runs before each test with a fresh pair of buses, so no keys carry over. If an assertion
    // here fails, GoogleTest skips the test body.
    void SetUp() override {
        buses = std::make_unique<BusPair>(GetParam());
        if (buses->redis) {
            ASSERT_EQ(buses->redis->StartError(), "");
        }
        heard.clear();
        // The second node listens on this channel before the buses start. Messages collect in the
        // order their callbacks run.
        buses->second->Subscribe("node:b", [this](const std::string& message) { heard.push_back(message); });
        buses->Start();
        ASSERT_TRUE(buses->BothConnected());
    }

    std::unique_ptr<BusPair> buses;
    std::vector<std::string> heard;
};

TEST_P(ClusterBusTest, ValuesPutByOneNodeAreReadByAnotherAndOnlyTheirPrefixIsListed) {
    buses->first->Put("seat:7", "table-1 node-a", milliseconds(0));
    buses->first->Put("seat:8", "table-2 node-a", milliseconds(60000));
    buses->first->Put("table:table-1", "node-a", milliseconds(60000));
    // The second node's own connection may otherwise overtake the first node's writes.
    buses->Applied(*buses->first, buses->firstWork);
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "seat:7"), "table-1 node-a");
    // A missing key is answered with nullopt, which a caller can tell apart from any stored value.
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "seat:9"), std::nullopt);

    std::optional<std::map<std::string, std::string>> listed;
    // The answer holds full keys with the prefix still on them. The entry under "table:" is there
    // to show that other prefixes are left out.
    buses->second->GetPrefixed("seat:", [&listed](auto values) { listed = std::move(values); });
    ASSERT_TRUE(buses->secondWork.RunUntil([&listed] { return listed.has_value(); }));
    const std::map<std::string, std::string> expected{{"seat:7", "table-1 node-a"}, {"seat:8", "table-2 node-a"}};
    EXPECT_EQ(*listed, expected);
}

TEST_P(ClusterBusTest, AKeyWithALifetimeIsGoneOnceItRunsOut) {
    // The short key has to live long enough for the read below and then run out. The long one
    // proves that expiry takes single keys and not the whole store.
    buses->first->Put("table:short", "node-a", milliseconds(150));
    buses->first->Put("table:long", "node-a", milliseconds(60000));
    buses->Applied(*buses->first, buses->firstWork);
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "table:short"), "node-a");
    // Waited for, with a bound: the key must go, the longer one stay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Asks again every 20 milliseconds and gives up after five seconds. The expectation after the
    // loop decides, so running into the limit counts as a failure.
    while (buses->Get(*buses->second, buses->secondWork, "table:short") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "table:short"), std::nullopt);
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "table:long"), "node-a");
}

TEST_P(ClusterBusTest, OnlyOneNodeWinsAClaimAndOnlyItsOwnValueReleasesIt) {
    // A claim sets the key only if it is absent, so the first node wins and the second is refused
    // while the key stands.
    EXPECT_EQ(buses->Claim(*buses->first, buses->firstWork, "settle:t1", "node-a"), true);
    EXPECT_EQ(buses->Claim(*buses->second, buses->secondWork, "settle:t1", "node-b"), false);
    // The loser's release leaves the winner's claim in place.
    buses->second->Release("settle:t1", "node-b");
    // Release gives no answer to wait for. The second node's Get follows its own Release on the
    // same bus, so by the time it is answered the release has been applied.
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "settle:t1"), "node-a");
    EXPECT_EQ(buses->Claim(*buses->second, buses->secondWork, "settle:t1", "node-b"), false);
    buses->first->Release("settle:t1", "node-a");
    // Here one node releases and the other reads, so the release has to be known as applied first,
    // or the read could overtake it.
    buses->Applied(*buses->first, buses->firstWork);
    EXPECT_EQ(buses->Get(*buses->second, buses->secondWork, "settle:t1"), std::nullopt);
    EXPECT_EQ(buses->Claim(*buses->second, buses->secondWork, "settle:t1", "node-b"), true);
}

TEST_P(ClusterBusTest, AClaimWithALifetimeCanBeWonAgainOnceItRunsOut) {
    EXPECT_EQ(buses->Claim(*buses->first, buses->firstWork, "table:t2", "node-a", milliseconds(150)), true);
    // Tried while the first claim should still be running. It shows that a lifetime does not
    // weaken the claim before it ends.
    EXPECT_EQ(buses->Claim(*buses->second, buses->secondWork, "table:t2", "node-b", milliseconds(150)), false);
    std::optional<bool> won;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The comparison holds for a lost claim and for a missing answer alike, so both are tried
    // again until the deadline. The winning try uses a long lifetime.
    while (won != true && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
        won = buses->Claim(*buses->second, buses->secondWork, "table:t2", "node-b", milliseconds(60000));
    }
    EXPECT_EQ(won, true);
}

TEST_P(ClusterBusTest, ASwapSetsOnlyOverTheValueItWasToldAndNeverMakesAKey) {
    auto& first = *buses->first;
    auto& second = *buses->second;
    // The key does not exist yet, so there is nothing to swap. The read after it confirms that the
    // refused swap left no key behind.
    EXPECT_EQ(buses->Swap(first, buses->firstWork, "login:a", "", "1 100"), false);
    EXPECT_EQ(buses->Get(second, buses->secondWork, "login:a"), std::nullopt);
    EXPECT_EQ(buses->Claim(first, buses->firstWork, "login:a", "1 100"), true);
    // Both nodes read "1 100"; only the first to swap counts, the other must read again.
    EXPECT_EQ(buses->Swap(first, buses->firstWork, "login:a", "1 100", "2 101"), true);
    // The second node still expects "1 100", but the key already holds "2 101", so its swap is
    // refused and the first node's value stays. It succeeds two lines on, once it names the
    // current value.
    EXPECT_EQ(buses->Swap(second, buses->secondWork, "login:a", "1 100", "2 102"), false);
    EXPECT_EQ(buses->Get(second, buses->secondWork, "login:a"), "2 101");
    // The key was claimed without a lifetime, so if it disappears below, the 150 milliseconds
    // given here must be the cause.
    EXPECT_EQ(buses->Swap(second, buses->secondWork, "login:a", "2 101", "3 102", milliseconds(150)), true);
    // The swap's lifetime is the key's from then on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (buses->Get(first, buses->firstWork, "login:a") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(buses->Get(first, buses->firstWork, "login:a"), std::nullopt);
}

TEST_P(ClusterBusTest, AMessageReachesTheSubscribersOfItsChannelInOrder) {
    // Nobody has subscribed to this channel. It is published first, so if it were delivered by
    // mistake it would stand at the front of the list and break the comparison below.
    buses->first->Publish("node:c", "for nobody here");
    for (const char* message : {"P|7|42[\"diceResult\"]", "second", ""}) buses->first->Publish("node:b", message);
    // Delivery goes through the second node's queue, which has to be run for the callbacks to add
    // to the list.
    ASSERT_TRUE(buses->secondWork.RunUntil([this] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"P|7|42[\"diceResult\"]", "second", ""}));
}

// Runs the whole contract once for each form and names the runs after it, so a failure shows which
// bus broke.
INSTANTIATE_TEST_SUITE_P(BothForms, ClusterBusTest, ::testing::Values(BusKind::InProcess, BusKind::Redis),
                         [](const auto& info) { return info.param == BusKind::Redis ? "Redis" : "InProcess"; });

TEST(RedisBusTest, AfterRedisRestartsTheBusReconnectsAndItsSubscriptionsHearAgain) {
    BusPair buses(BusKind::Redis);
    ASSERT_EQ(buses.redis->StartError(), "");
    std::vector<std::string> heard;
    buses.second->Subscribe("node:b", [&heard](const std::string& message) { heard.push_back(message); });
    buses.Start();
    ASSERT_TRUE(buses.BothConnected());
    // Kept from before the restart: a bus may go on reporting its old connection for a while, and
    // only a later time proves a new one.
    const auto firstConnection = *buses.second->ConnectedSince();

    ASSERT_TRUE(buses.redis->Restart());
    // Both buses notice the break and come back with a later connection.
    ASSERT_TRUE(buses.secondWork.RunUntil(
        [&] {
            const auto since = buses.second->ConnectedSince();
            // No connection, or still the old one: keep waiting. An equal time counts as the old
            // connection.
            if (!since || *since <= firstConnection) {
                // The answer is dropped; the probe just keeps commands going over the connection
                // while the test waits.
                buses.second->Get("probe", [](auto) {});
                return false;
            }
            return true;
        },
        std::chrono::seconds(10)));
    // A command may fail while the first bus learns of the break; it answers as if nothing were there.
    std::optional<std::string> value;
    // Repeats the write as well as the read, because a Put sent while the first bus was still cut
    // off may be lost, and reading alone would then wait in vain.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (value != "node-a" && std::chrono::steady_clock::now() < deadline) {
        buses.first->Put("table:t3", "node-a", milliseconds(0));
        buses.Applied(*buses.first, buses.firstWork);
        value = buses.Get(*buses.second, buses.secondWork, "table:t3");
    }
    EXPECT_EQ(value, "node-a");
    // The test does not subscribe again after the restart, so this message can arrive only if the
    // bus restored the subscription itself.
    buses.first->Publish("node:b", "after the restart");
    ASSERT_TRUE(buses.secondWork.RunUntil([&heard] { return !heard.empty(); }));
    EXPECT_EQ(heard.back(), "after the restart");
}

// Even with no server the callbacks have to run, or a caller would wait for ever. Get answers
// nullopt and Claim answers false, so no node believes it has won something it could not record.
TEST(RedisBusTest, WithoutRedisEveryAnswerSaysNothingIsThere) {
    PostedWork work;
    RedisBus bus(RedisAddress{"", 0, "/nonexistent/quilla-redis.sock"},
                 [&work](std::function<void()> job) { work.Post(std::move(job)); });
    bus.Start();
    std::optional<std::optional<std::string>> value;
    std::optional<bool> claimed;
    bus.Get("table:t4", [&value](std::optional<std::string> answer) { value = answer; });
    bus.Claim("settle:t4", "node-a", milliseconds(0), [&claimed](bool isWon) { claimed = isWon; });
    // Both answers have to come through the queue before the deadline; their values are looked at
    // only after that.
    ASSERT_TRUE(work.RunUntil([&] { return value.has_value() && claimed.has_value(); }));
    EXPECT_EQ(*value, std::nullopt);
    EXPECT_EQ(*claimed, false);
    EXPECT_EQ(bus.ConnectedSince(), std::nullopt);
    bus.Stop();
}

TEST(RedisAddressTest, ReadsAHostAndPortOrASocketPath) {
    struct Case {
        const char* text;
        std::optional<std::string> described;
    };
    // A host needs a port from 1 to 65535 with nothing after it, so 0, 70000 and "6379x" are
    // refused, as are a missing host and a missing port. Accepted text comes back unchanged from
    // Describe.
    const Case cases[] = {
        {"127.0.0.1:6379", "127.0.0.1:6379"}, {"/tmp/r.sock", "/tmp/r.sock"}, {"localhost:0", std::nullopt},
        {"127.0.0.1", std::nullopt},          {":6379", std::nullopt},        {"127.0.0.1:6379x", std::nullopt},
        {"127.0.0.1:70000", std::nullopt}};
    for (const auto& [text, described] : cases) {
        const auto address = RedisAddress::Parse(text);
        // Maps a refused address to nullopt, so accepted and refused cases go through the same
        // comparison.
        EXPECT_EQ(address ? std::optional(address->Describe()) : std::nullopt, described) << text;
    }
}

}  // namespace
}  // namespace server::cluster
