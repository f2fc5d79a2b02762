#include "server/auth/HashingPool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace server::auth {

namespace {

// Linux gives every thread its own nice value; ten steps down leaves a request thread about nine tenths
// of a contended core. Failing to lower it is harmless: the pool still bounds how much hashing runs.
constexpr int kNiceIncrement = 10;

void LowerThisThreadsPriority() {
#ifdef __linux__
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceIncrement);
#endif
}

}  // namespace

HashingPool::HashingPool(int workers, std::size_t queueLimit) : queueLimit_(queueLimit) {
    for (int i = 0; i < (workers < 1 ? 1 : workers); ++i) workers_.emplace_back([this] { Loop(); });
}

HashingPool::~HashingPool() { Stop(); }

bool HashingPool::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= queueLimit_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void HashingPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
}

void HashingPool::Loop() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        ++jobsStarted_;
        job();
        lock.lock();
    }
}

}  // namespace server::auth
