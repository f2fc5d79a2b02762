#pragma once

#include "server/metrics/Counter.h"
#include "server/metrics/Histogram.h"

namespace server::metrics {

// The money writer's commits and the faults of the database that reached a request or a game operation.
struct StoreMetrics {
    // Writes the money writer committed to disk, each one caller's: ledger rows with their records, and each
    // roll of a table's dice.
    Counter ledgerCommits;
    // The transactions that carried them: several writes share one flush when they wait together.
    Counter ledgerFlushes;
    // How long each committed write waited, from its submission to its durable commit.
    Histogram ledgerCommitLatency;
    // Database faults (a full disk, a locked or corrupt file) that failed a request or a game operation.
    Counter errors;
};

}  // namespace server::metrics
