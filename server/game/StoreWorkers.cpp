/*
 * Runs jobs on a fixed set of threads that share one locked queue. Run adds a job and wakes one
 * thread; once Stop has begun, it calls the job itself.
 */
#include "server/game/StoreWorkers.h"

namespace server::game {

StoreWorkers::StoreWorkers(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

StoreWorkers::~StoreWorkers() { Stop(); }

void StoreWorkers::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!threads_.empty() && !stopping_) {
            jobs_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    job();
}

void StoreWorkers::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    std::lock_guard lock(mutex_);
    threads_.clear();
}

void StoreWorkers::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Checked instead of stopping_, so that queued jobs are finished before a thread ends.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked during the job, so other threads can queue and take work.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace server::game
