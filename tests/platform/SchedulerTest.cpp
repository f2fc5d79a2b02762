/*
 * Runs coroutines, timers, posted jobs and frame callbacks through a Scheduler driven by a virtual
 * clock, so tests need no real waiting. Start runs a routine at once up to its first wait; after
 * that it moves on only while the test calls Advance or RunFrame. The small routines here write
 * their progress into variables of the test through references, and the test compares those after
 * each step. Owner ids tie routines and callbacks together so that they can be dropped as a group.
 */
#include "platform/AsyncResult.h"
#include "platform/Awaiters.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The clock is declared before the scheduler because members are built in that order and the
// scheduler's initializer uses it.
class SchedulerTest : public ::testing::Test {
protected:
    VirtualClock clock;
    Scheduler scheduler{clock};
    std::vector<std::string> events;
};

// The name is taken by value so that the coroutine frame keeps its own copy; a reference to the
// caller's temporary would dangle after the first wait.
Routine Record(std::vector<std::string>& events, std::string name, double delay) {
    events.push_back(name + " start");
    co_await Wait(delay);
    events.push_back(name + " end");
}

TEST_F(SchedulerTest, TimersResumeInDueOrderAndStartsInOrderOnTies) {
    scheduler.Start(Record(events, "slow", 0.5), NoOwner);
    scheduler.Start(Record(events, "fast", 0.2), NoOwner);
    scheduler.Start(Record(events, "tie", 0.5), NoOwner);
    // At 0.4 s only the 0.2 s wait is due. The next 0.1 s reaches 0.5 s, where both remaining
    // timers fall due and resume in the order they were started.
    scheduler.Advance(0.4);
    EXPECT_EQ(events, (std::vector<std::string>{"slow start", "fast start", "tie start", "fast end"}));
    scheduler.Advance(0.1);
    EXPECT_EQ(events.back(), "tie end");
    EXPECT_EQ(events[events.size() - 2], "slow end");
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
}

Routine CountSteps(int& steps, int count, double delay) {
    for (int i = 0; i < count; ++i) {
        co_await Wait(delay);
        ++steps;
    }
}

// After 199.99 s the last wait reached is number 999, due at 199.8 s; number 1000 is due at
// exactly 200 s. Rounding errors that built up over the waits could move that last step past the
// final Advance.
TEST_F(SchedulerTest, VirtualTimeIsExactOverManyWaits) {
    int steps = 0;
    scheduler.Start(CountSteps(steps, 1000, 0.2), NoOwner);
    scheduler.Advance(199.99);
    EXPECT_EQ(steps, 999);
    scheduler.Advance(0.01);
    EXPECT_EQ(steps, 1000);
    EXPECT_EQ(scheduler.Now(), ToMicros(200.0));
}

TEST_F(SchedulerTest, WaitZeroAndWaitFrameResumeOnTheNextFrameNeverTheCurrentOne) {
    int zeroSteps = 0, frameSteps = 0;
    // State comes in as parameters, not captures: parameters are kept in the coroutine frame,
    // while captures live in the lambda object and are lost with it.
    auto loopWithZeroWaits = [](int& steps) -> Routine {
        while (true) {
            ++steps;
            co_await Wait(0);
        }
    };
    auto loopWithFrames = [](int& steps) -> Routine {
        while (true) {
            ++steps;
            co_await WaitFrame();
        }
    };
    scheduler.Start(loopWithZeroWaits(zeroSteps), NoOwner);
    scheduler.Start(loopWithFrames(frameSteps), NoOwner);
    for (int frame = 0; frame < 3; ++frame) scheduler.RunFrame();
    // One step runs inside Start and one in each of the three frames, giving 4. A zero wait that
    // resumed within the same frame would never let RunFrame return.
    EXPECT_EQ(zeroSteps, 4);
    EXPECT_EQ(frameSteps, 4);
}

// Makes the end of a coroutine frame visible: as a local of a routine, its destructor runs both on
// normal completion and when a suspended routine is destroyed. The referenced bool must outlive
// the routine.
struct DestroyedFlag {
    bool& destroyed;
    ~DestroyedFlag() { destroyed = true; }
};

Routine GuardedWait(bool& destroyed, bool& resumed, double delay) {
    DestroyedFlag guard{destroyed};
    co_await Wait(delay);
    resumed = true;
}

TEST_F(SchedulerTest, StoppingAnOwnerDestroysItsRoutinesWithoutResumingThem) {
    bool destroyed = false, resumed = false, otherResumed = false, otherDestroyed = false;
    const OwnerId owner = 7, other = 8;
    scheduler.Start(GuardedWait(destroyed, resumed, 1.0), owner);
    scheduler.Start(GuardedWait(otherDestroyed, otherResumed, 1.0), other);
    scheduler.Advance(0.5);
    // Both waits are due at 1.0 s and the stop comes at 0.5 s. Advancing to 1.5 s then shows that
    // the stopped routine stays silent while the other owner's routine still finishes.
    scheduler.StopAllOwnedBy(owner);
    EXPECT_TRUE(destroyed);
    scheduler.Advance(1.0);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(otherResumed);
}

TEST_F(SchedulerTest, ARoutineMayStopItsOwnOwnerFromInside) {
    bool destroyed = false, continuedAfterStop = false;
    auto selfStopping = [](Scheduler& scheduler, bool& destroyed, bool& continued) -> Routine {
        DestroyedFlag guard{destroyed};
        co_await Wait(0.1);
        // The routine is running when it stops its owner, so its frame cannot be freed inside this
        // call, which still has to return into it. The following wait gives it a point of
        // suspension from which it must not come back.
        scheduler.StopAllOwnedBy(3);
        co_await Wait(0.1);
        continued = true;
    };
    scheduler.Start(selfStopping(scheduler, destroyed, continuedAfterStop), 3);
    scheduler.Advance(1.0);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(continuedAfterStop);
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
}

Routine Child(std::vector<std::string>& events, bool& destroyed) {
    DestroyedFlag guard{destroyed};
    events.push_back("child start");
    co_await Wait(1.0);
    events.push_back("child end");
}

Routine Parent(std::vector<std::string>& events, bool& childDestroyed) {
    events.push_back("parent start");
    // Awaiting a Routine starts the child and suspends the parent until the child has finished, so
    // the parent's next event comes after "child end" without a further Advance.
    co_await Child(events, childDestroyed);
    events.push_back("parent after child");
    co_await Wait(0.5);
    events.push_back("parent end");
}

TEST_F(SchedulerTest, AnAwaitedRoutineRunsAsAChildAndResumesItsParent) {
    bool childDestroyed = false;
    scheduler.Start(Parent(events, childDestroyed), NoOwner);
    scheduler.Advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
    EXPECT_TRUE(childDestroyed);
    scheduler.Advance(0.5);
    EXPECT_EQ(events.back(), "parent end");
}

TEST_F(SchedulerTest, StoppingAParentDestroysTheChildItAwaits) {
    bool childDestroyed = false;
    RoutineId parent = scheduler.Start(Parent(events, childDestroyed), NoOwner);
    scheduler.Advance(0.5);
    // At 0.5 s the parent is suspended on the child, and the child on its 1 s wait. Stopping the
    // parent's id must therefore also destroy the child's frame.
    scheduler.Stop(parent);
    EXPECT_TRUE(childDestroyed);
    scheduler.Advance(2.0);
    EXPECT_EQ(events, (std::vector<std::string>{"parent start", "child start"}));
}

TEST_F(SchedulerTest, WaitUntilResumesOnTheFirstFrameThePredicateHolds) {
    bool open = false, passed = false;
    auto gate = [](bool& open, bool& passed) -> Routine {
        co_await WaitUntil([&open] { return open; });
        passed = true;
    };
    scheduler.Start(gate(open, passed), NoOwner);
    scheduler.Advance(1.0);
    EXPECT_FALSE(passed);
    open = true;
    scheduler.RunFrame();
    EXPECT_TRUE(passed);
}

TEST_F(SchedulerTest, PostedJobsRunOnTheMainThreadInPostingOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        // Each job copies i, since the loop variable changes before the jobs run. The vector needs
        // no lock because the worker only queues jobs; they run inside RunFrame, after the join.
        for (int i = 0; i < 100; ++i) scheduler.Post([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    scheduler.RunFrame();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

Routine AwaitText(AsyncResult<std::string> result, std::string& received) { received = co_await result; }

TEST_F(SchedulerTest, ARoutineAwaitsAResultResolvedOnAnotherThread) {
    auto [result, resolver] = AsyncResult<std::string>::Create(scheduler);
    std::string received;
    scheduler.Start(AwaitText(result, received), NoOwner);
    std::thread([resolver] { resolver.Resolve("done"); }).join();
    // Resolving does not resume the routine on the resolving thread; the text arrives only when
    // the next frame runs.
    EXPECT_EQ(received, "");
    scheduler.RunFrame();
    EXPECT_EQ(received, "done");
}

TEST_F(SchedulerTest, AResultArrivingAfterItsRoutineIsGoneIsDropped) {
    auto [result, resolver] = AsyncResult<std::string>::Create(scheduler);
    std::string received;
    scheduler.Start(AwaitText(result, received), 5);
    scheduler.StopAllOwnedBy(5);
    resolver.Resolve("late");
    scheduler.RunFrame();
    EXPECT_EQ(received, "");
}

TEST(SchedulerShutdownTest, AResolverOutlivingTheSchedulerPostsNothing) {
    VirtualClock clock;
    // Held by pointer so that the scheduler can be destroyed in mid-test, while the resolver is
    // still alive.
    auto scheduler = std::make_unique<Scheduler>(clock);
    auto [result, resolver] = AsyncResult<int>::Create(*scheduler);
    scheduler.reset();
    resolver.Resolve(1);  // must neither crash nor leak
    SUCCEED();
}

TEST_F(SchedulerTest, FrameCallbacksGetElapsedTimeAndGoWithTheirOwner) {
    std::vector<double> seen;
    int otherCalls = 0;
    scheduler.AddFrameCallback(4, [&](double seconds) { seen.push_back(seconds); });
    scheduler.AddFrameCallback(9, [&](double) { ++otherCalls; });
    scheduler.SetFrameInterval(0.25);
    scheduler.Advance(0.5);
    // With a 0.25 s interval, each Advance(0.5) runs two frames. Owner 4 sees only the first two,
    // owner 9 all four.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.25}));
    scheduler.RemoveAllOwnedBy(4);
    scheduler.Advance(0.5);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(otherCalls, 4);
}

TEST_F(SchedulerTest, ACallbackMayRemoveItselfAndAddAnotherDuringTheFrame) {
    int firstCalls = 0, secondCalls = 0;
    CallbackId first = 0;
    // The id is captured by reference because it is known only once AddFrameCallback has returned.
    // The callback still uses its captures after removing itself, so the callable must survive
    // until it returns; the one it adds first runs in the next frame.
    first = scheduler.AddFrameCallback(NoOwner, [&](double) {
        ++firstCalls;
        scheduler.RemoveFrameCallback(first);
        scheduler.AddFrameCallback(NoOwner, [&](double) { ++secondCalls; });
    });
    scheduler.RunFrame();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    scheduler.RunFrame();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(SchedulerTest, AdvanceJumpsToTheNextTimerWhenNothingNeedsEveryFrame) {
    int steps = 0;
    scheduler.Start(CountSteps(steps, 3, 10.0), NoOwner);
    std::uint64_t framesBefore = scheduler.FrameCount();
    scheduler.Advance(30.0);
    EXPECT_EQ(steps, 3);
    // The timers fall due at 10, 20 and 30 s, so about one frame per timer is enough; the limit of
    // 4 leaves one to spare.
    EXPECT_LE(scheduler.FrameCount() - framesBefore, 4u);
}

TEST_F(SchedulerTest, EndOfFrameJobsRunAfterTheRoutinesOfTheFrame) {
    auto step = [](std::vector<std::string>& events) -> Routine {
        co_await Wait(0);
        events.push_back("routine");
    };
    // Queued before the routine starts, yet it must run after it. The routine's zero wait moves
    // its event out of Start and into the frame under test.
    scheduler.AtEndOfFrame([this] { events.push_back("end of frame"); });
    scheduler.Start(step(events), NoOwner);
    scheduler.RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"routine", "end of frame"}));
}

}  // namespace
}  // namespace platform
