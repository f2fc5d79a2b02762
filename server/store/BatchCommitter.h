#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/GroupCommitter.h"

namespace server::store {

// SQLite's committer: one writer thread takes every job that is waiting, runs each in its own savepoint
// inside one transaction, commits once, and only then lets the callers go on. A job that fails is rolled
// back to its savepoint alone; the others still commit.
class BatchCommitter final : public GroupCommitter {
public:
    static constexpr std::size_t kMaxBatch = 64;

    // Counts its commits into `metrics` unless null.
    static std::unique_ptr<BatchCommitter> Open(const std::string& path, Durability durability, std::string& error,
                                                metrics::StoreMetrics* metrics = nullptr);
    ~BatchCommitter() override;

    // Runs the work in the next batch and returns once that batch is on disk.
    void Run(const Work& work) override;

private:
    struct Job {
        const Work* work = nullptr;
        std::exception_ptr fault;
        bool done = false;
        std::chrono::steady_clock::time_point submitted;
    };

    BatchCommitter(std::unique_ptr<Connection> connection, metrics::StoreMetrics* metrics);
    void Loop();
    // True when the batch's transaction committed.
    bool RunBatch(std::deque<Job*>& batch);
    void RunJob(Job& job);
    void Count(const std::deque<Job*>& batch, bool isCommitted) const;

    std::unique_ptr<Connection> connection_;
    metrics::StoreMetrics* metrics_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace server::store
