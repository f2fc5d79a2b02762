#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

// Jobs handed to the main thread from any thread. Workers keep a shared pointer to the queue rather than to
// the scheduler, so a worker that finishes after the game has shut down posts into a closed queue and its
// job is simply dropped.
class MainThreadQueue {
public:
    using Job = std::function<void()>;

    // Returns false when the queue is closed (the job is dropped).
    bool Post(Job job);
    // Takes every job posted so far, in posting order.
    std::deque<Job> TakeAll();
    // Without the lock: the scheduler asks on every frame, and a job posted just after the answer waits for
    // the next frame either way.
    bool IsEmpty() const { return !hasJobs_.load(std::memory_order_acquire); }
    // Blocks until a job is posted, the queue closes, or the time-out passes.
    void WaitForJob(std::chrono::milliseconds timeout);
    void Close();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Job> jobs_;
    // Whether jobs_ holds any, written with jobs_ under the lock.
    std::atomic<bool> hasJobs_{false};
    bool closed_ = false;
};

}  // namespace platform
