#pragma once

#include <memory>
#include <string>

#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"

namespace server::store {

// PostgreSQL's committer: each work in its own transaction on one of a few sessions, side by side. No single
// writer is needed: the ledger reads a balance with a row lock, so two changes of one account take turns
// and neither can overdraw it, and PostgreSQL writes the WAL of commits that wait together with one flush.
// A work that lost a race is run again from the start in a new transaction: a deadlock between two
// works, or an idempotency key (or another unique row) that a concurrent work inserted first, where the
// retry finds the other's answer.
class ConcurrentCommitter final : public GroupCommitter {
public:
    static constexpr int kSessions = 16;
    static constexpr int kAttempts = 8;

    static std::unique_ptr<ConcurrentCommitter> Open(const std::string& address, Durability durability,
                                                     std::string& error);

    void Run(const Work& work) override;

private:
    explicit ConcurrentCommitter(std::unique_ptr<ConnectionPool> pool) : pool_(std::move(pool)) {}

    std::unique_ptr<ConnectionPool> pool_;
};

}  // namespace server::store
