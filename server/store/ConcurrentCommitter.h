#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"

namespace server::store {

// PostgreSQL's committer: each work in its own transaction on one of a few sessions, side by side. No single
// writer is needed: the ledger changes a balance with a conditional update that locks its row, so two
// changes of one account take turns and neither can overdraw it, and PostgreSQL writes the WAL of commits
// that wait together with one flush.
// A work that lost a race is run again from the start in a new transaction: a deadlock between two
// works, or an idempotency key (or another unique row) that a concurrent work inserted first, where the
// retry finds the other's answer.
class ConcurrentCommitter final : public GroupCommitter {
public:
    static constexpr int kSessions = 16;
    static constexpr int kAttempts = 8;

    // Counts its commits into `metrics` unless null.
    static std::unique_ptr<ConcurrentCommitter> Open(const std::string& address, Durability durability,
                                                     std::string& error, metrics::StoreMetrics* metrics = nullptr);

    void Run(const Work& work) override;

private:
    ConcurrentCommitter(std::unique_ptr<ConnectionPool> pool, metrics::StoreMetrics* metrics)
        : pool_(std::move(pool)), metrics_(metrics) {}
    // Each commit is its own transaction and flush.
    void Count(std::chrono::steady_clock::time_point submitted) const;

    std::unique_ptr<ConnectionPool> pool_;
    metrics::StoreMetrics* metrics_;
};

}  // namespace server::store
