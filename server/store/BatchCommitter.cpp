/*
 * Lets many callers share one transaction, so that a single COMMIT serves up to kMaxBatch writes.
 * Run queues a job and blocks; the writer thread takes a batch, runs each job in its own
 * savepoint, commits, and only then marks the jobs done. The mutex guards the queue, the stop flag
 * and the done marks, while the connection is left to the writer thread.
 */
#include "server/store/BatchCommitter.h"

#include "server/store/StoreError.h"

namespace server::store {

std::unique_ptr<BatchCommitter> BatchCommitter::Open(const std::string& path, Durability durability, std::string& error,
                                                     metrics::StoreMetrics* metrics) {
    auto connection = Connection::Open(path, durability, error);
    if (!connection) return nullptr;
    return std::unique_ptr<BatchCommitter>(new BatchCommitter(std::move(connection), metrics));
}

// The thread starts inside the initialiser list, so writer_ must be declared after every member
// that Loop uses.
BatchCommitter::BatchCommitter(std::unique_ptr<Connection> connection, metrics::StoreMetrics* metrics)
    : connection_(std::move(connection)), metrics_(metrics), writer_([this] { Loop(); }) {}

BatchCommitter::~BatchCommitter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

// The job lives on this stack frame and points at the caller's work, which holds because Run waits
// until the writer has finished with it. Work must not call Run on the same committer: the writer
// would wait for itself.
void BatchCommitter::Run(const Work& work) {
    Job job;
    job.work = &work;
    job.submitted = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    wake_.notify_one();
    finished_.wait(lock, [&job] { return job.done; });
    if (job.fault) std::rethrow_exception(job.fault);
}

void BatchCommitter::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Jobs still queued at shutdown are run, so that no caller waits forever.
        if (queue_.empty()) return;
        std::deque<Job*> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        // Callers can queue the next batch while this one runs.
        lock.unlock();
        Count(batch, RunBatch(batch));
        lock.lock();
        for (Job* job : batch) job->done = true;
        finished_.notify_all();
    }
}

// If the second of three jobs throws, its changes alone are undone and the other two still commit.
// ROLLBACK TO leaves the savepoint open, hence the RELEASE after it.
void BatchCommitter::RunJob(Job& job) {
    connection_->Execute("SAVEPOINT job");
    try {
        (*job.work)(*connection_);
        connection_->Execute("RELEASE job");
    } catch (...) {
        job.fault = std::current_exception();
        connection_->Execute("ROLLBACK TO job");
        connection_->Execute("RELEASE job");
    }
}

bool BatchCommitter::RunBatch(std::deque<Job*>& batch) {
    try {
        connection_->BeginWrite();
        for (Job* job : batch) RunJob(*job);
        connection_->Execute("COMMIT");
        return true;
    } catch (...) {
        const auto fault = std::current_exception();
        try {
            connection_->Execute("ROLLBACK");
        } catch (const StoreError&) {
            // Nothing was begun, or SQLite rolled back already.
        }
        // No job may report success when the commit failed; one with its own fault keeps it.
        for (Job* job : batch) {
            if (!job->fault) job->fault = fault;
        }
        return false;
    }
}

// Before the callers are let go, so that a scrape after an acknowledged write counts it.
void BatchCommitter::Count(const std::deque<Job*>& batch, bool isCommitted) const {
    // A committed batch of three with one faulted job counts one flush and two commits.
    if (!metrics_ || !isCommitted) return;
    metrics_->ledgerFlushes.Add();
    const auto now = std::chrono::steady_clock::now();
    for (const Job* job : batch) {
        if (job->fault) continue;
        metrics_->ledgerCommits.Add();
        metrics_->ledgerCommitLatency.Observe(now - job->submitted);
    }
}

}  // namespace server::store
