/*
 * Runs a work between BEGIN and COMMIT on a leased session, and starts it over when the database
 * reports a conflict with another transaction. Each failure is rolled back first, so the session
 * is ready for the next attempt or the next borrower.
 */
#include "server/store/ConcurrentCommitter.h"

#include "server/store/StoreError.h"

namespace server::store {

namespace {

// PostgreSQL's codes for a detected deadlock, a serialization failure and a unique violation, in
// that order.
bool IsLostRace(const StoreError& fault) {
    const std::string& state = fault.SqlState();
    return state == "40P01" || state == "40001" || state == "23505";
}

void RollBack(Connection& connection) {
    try {
        connection.Execute("ROLLBACK");
    } catch (const StoreError&) {
        // Nothing was begun, or the session is gone and took the transaction with it.
    }
}

}  // namespace

std::unique_ptr<ConcurrentCommitter> ConcurrentCommitter::Open(const std::string& address, Durability durability,
                                                               std::string& error, metrics::StoreMetrics* metrics) {
    auto pool = ConnectionPool::Open(address, kSessions, durability, error);
    if (!pool) return nullptr;
    return std::unique_ptr<ConcurrentCommitter>(new ConcurrentCommitter(std::move(pool), metrics));
}

void ConcurrentCommitter::Run(const Work& work) {
    // Taken before Acquire, so the measured latency includes the wait for a session and any
    // retries.
    const auto submitted = std::chrono::steady_clock::now();
    auto connection = pool_->Acquire();
    for (int attempt = 1;; ++attempt) {
        try {
            connection->Execute("BEGIN");
            work(*connection);
            connection->Execute("COMMIT");
            Count(submitted);
            return;
        } catch (const StoreError& fault) {
            RollBack(*connection);
            // The eighth conflict reaches the caller. A work may thus run eight times, so its
            // effects outside the database must bear repeating.
            if (!IsLostRace(fault) || attempt == kAttempts) throw;
        } catch (...) {
            RollBack(*connection);
            throw;
        }
    }
}

void ConcurrentCommitter::Count(std::chrono::steady_clock::time_point submitted) const {
    if (!metrics_) return;
    metrics_->ledgerFlushes.Add();
    metrics_->ledgerCommits.Add();
    metrics_->ledgerCommitLatency.Observe(std::chrono::steady_clock::now() - submitted);
}

}  // namespace server::store
