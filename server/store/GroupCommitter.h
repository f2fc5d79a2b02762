#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/Connection.h"

namespace server::store {

// Durable writes at the rate of many per disk flush: one writer thread takes every job that is waiting,
// runs each in its own savepoint inside one transaction, commits once, and only then lets the callers go
// on. A job that fails is rolled back to its savepoint alone; the others still commit.
class GroupCommitter {
public:
    using Work = std::function<void(Connection&)>;

    static constexpr std::size_t kMaxBatch = 64;

    static std::unique_ptr<GroupCommitter> Open(const std::string& path, Durability durability, std::string& error);
    ~GroupCommitter();
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    // Runs the work in the next batch and returns once that batch is on disk; a fault of the work (or of
    // the commit) is thrown here, in the caller's thread, with nothing of the work kept.
    void Run(const Work& work);

private:
    struct Job {
        const Work* work = nullptr;
        std::exception_ptr fault;
        bool done = false;
    };

    explicit GroupCommitter(std::unique_ptr<Connection> connection);
    void Loop();
    void RunBatch(std::deque<Job*>& batch);
    void RunJob(Job& job);

    std::unique_ptr<Connection> connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace server::store
