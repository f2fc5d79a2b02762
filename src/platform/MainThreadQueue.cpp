/*
 * Passes jobs between threads under one mutex, with an atomic flag that mirrors whether any are
 * waiting.
 */
#include "platform/MainThreadQueue.h"

#include <utility>
namespace platform {

bool MainThreadQueue::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        jobs_.push_back(std::move(job));
        hasJobs_.store(true, std::memory_order_release);
    }
    posted_.notify_one();
    return true;
}

std::deque<MainThreadQueue::Job> MainThreadQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    hasJobs_.store(false, std::memory_order_release);
    // The whole queue is handed over at once, so the caller can run the jobs without holding the
    // lock.
    return std::exchange(jobs_, {});
}

void MainThreadQueue::WaitForJob(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    posted_.wait_for(lock, timeout, [this] { return closed_ || !jobs_.empty(); });
}

void MainThreadQueue::Close() {
    // Declared outside the locked block, so the dropped jobs are destroyed after the mutex is
    // released.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(jobs_);
        hasJobs_.store(false, std::memory_order_release);
    }
    posted_.notify_all();
}

}  // namespace platform
