#pragma once

#include "platform/Clock.h"
#include "platform/MainThreadQueue.h"
#include "platform/Routine.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// Who a routine or frame callback belongs to: a node's id, or NoOwner for the application's own tasks.
using OwnerId = std::uint64_t;
constexpr OwnerId NoOwner = 0;
using RoutineId = std::uint64_t;
using CallbackId = std::uint64_t;

// The main loop. One frame: run the jobs posted from other threads, call the frame callbacks, resume the
// routines whose wait is over, then run the end-of-frame jobs (where destroyed nodes really go). Everything
// the game does happens inside a frame, on the thread that calls RunFrame or Advance.
class Scheduler {
public:
    explicit Scheduler(Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    Micros Now() const { return now_; }
    double NowSeconds() const { return ToSeconds(now_); }
    std::uint64_t FrameCount() const { return frameCount_; }
    bool IsVirtual() const { return virtualClock_ != nullptr; }

    // Runs the routine at once until its first wait; it then belongs to the owner.
    RoutineId Start(Routine routine, OwnerId owner);
    void Stop(RoutineId routine);
    void StopAllOwnedBy(OwnerId owner);
    bool IsRunning(RoutineId routine) const { return records_.contains(routine); }
    std::size_t RoutineCount() const { return records_.size(); }

    // Called every frame with the seconds since the previous frame, until removed or its owner goes.
    CallbackId AddFrameCallback(OwnerId owner, std::function<void(double)> callback);
    void RemoveFrameCallback(CallbackId callback);
    void RemoveAllOwnedBy(OwnerId owner);

    // Safe from any thread; the job runs at the start of the next frame, in posting order.
    void Post(MainThreadQueue::Job job) { queue_->Post(std::move(job)); }
    const std::shared_ptr<MainThreadQueue>& Queue() const { return queue_; }
    // Main thread only: runs after the routines of the current frame.
    void AtEndOfFrame(std::function<void()> job) { endOfFrame_.push_back(std::move(job)); }

    // One frame at the clock's current time.
    void RunFrame();
    // Virtual clock only: runs frames until the clock has moved on by the given seconds. Frames come every
    // frame interval; when nothing needs a frame until the next timer, time jumps straight to it.
    void Advance(double seconds);
    void SetFrameInterval(double seconds) { frameInterval_ = ToMicros(seconds); }
    Micros FrameInterval() const { return frameInterval_; }
    // The time of the earliest pending timer, or -1.
    Micros NextTimerDue();

    // For the awaiters: a routine of the given chain suspends at `where`; the returned token wakes it.
    std::uint64_t Suspend(std::uint64_t recordId, std::coroutine_handle<> where);
    void WakeAt(std::uint64_t recordId, std::uint64_t token, Micros due);
    void WakeNextFrame(std::uint64_t recordId, std::uint64_t token);
    void WakeWhen(std::uint64_t recordId, std::uint64_t token, std::function<bool()> predicate);
    // Resumes the routine now if it is still suspended where the token says; otherwise does nothing.
    void Wake(std::uint64_t recordId, std::uint64_t token);

private:
    struct Record {
        Routine::Handle root;
        OwnerId owner = NoOwner;
        std::coroutine_handle<> suspended;
        std::uint64_t token = 0;
        int resumeDepth = 0;
        bool stopped = false;
    };
    struct Timer {
        Micros due;
        std::uint64_t sequence;
        std::uint64_t recordId;
        std::uint64_t token;
        bool operator>(const Timer& other) const {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };
    struct Sleeper {
        std::uint64_t recordId;
        std::uint64_t token;
    };
    struct Poll {
        std::uint64_t recordId;
        std::uint64_t token;
        std::function<bool()> predicate;
    };
    struct FrameCallback {
        CallbackId id;
        OwnerId owner;
        std::function<void(double)> callback;
    };

    void Resume(std::uint64_t recordId, Record& record);
    void Destroy(std::uint64_t recordId);
    void RunPostedJobs();
    void RunFrameCallbacks(double seconds);
    void RunDueTimers();
    void RunNextFrameSleepers();
    void RunPolls();
    void RunEndOfFrameJobs();
    bool NeedsEveryFrame() const;

    Clock& clock_;
    VirtualClock* virtualClock_;
    Micros now_ = 0;
    Micros previousFrame_ = 0;
    Micros frameInterval_ = ToMicros(1.0 / 60.0);
    std::uint64_t frameCount_ = 0;

    std::uint64_t nextRecordId_ = 1;
    std::uint64_t nextToken_ = 1;
    std::uint64_t nextSequence_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Record>> records_;
    std::unordered_map<OwnerId, std::unordered_set<std::uint64_t>> recordsByOwner_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    std::vector<Sleeper> nextFrame_;
    std::vector<Poll> polls_;

    CallbackId nextCallbackId_ = 1;
    std::vector<FrameCallback> frameCallbacks_;
    std::size_t removedCallbacks_ = 0;

    std::shared_ptr<MainThreadQueue> queue_;
    std::vector<std::function<void()>> endOfFrame_;
};

}  // namespace platform
