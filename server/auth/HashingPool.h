#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server::auth {

// The threads that run password hashing, apart from the request threads: a few workers and a bounded
// queue. A flood of logins then costs the server its hashing capacity and nothing else: requests that
// hash nothing keep their threads, and the workers run below normal priority so that those requests take
// the CPU first. A full queue refuses new work at once instead of making it wait past the game's time-out.
class HashingPool {
public:
    HashingPool(int workers, std::size_t queueLimit);
    ~HashingPool();
    HashingPool(const HashingPool&) = delete;
    HashingPool& operator=(const HashingPool&) = delete;

    // Queues the job; false when the queue is full or the pool has stopped, and the job is not run.
    [[nodiscard]] bool Submit(std::function<void()> job);
    // Runs what is queued, then joins the workers; later submissions are refused. Idempotent.
    void Stop();
    // Jobs that began to run since the start, for tests and the operator.
    std::uint64_t JobsStarted() const { return jobsStarted_.load(); }

private:
    void Loop();

    const std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> jobsStarted_{0};
    std::vector<std::thread> workers_;
};

}  // namespace server::auth
