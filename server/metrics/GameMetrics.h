#pragma once

#include "server/metrics/Counter.h"
#include "server/metrics/Gauge.h"

namespace server::metrics {

// What the game server counts, on its loop thread; the scrape reads it from the web listener's.
struct GameMetrics {
    // Players connected to the main namespace with a valid token.
    Gauge connections;
    // Tables whose match has begun and has not been decided yet.
    Gauge tablesRunning;
    // Rolls, moves and chat lines passed on from one seat to another, one per player they reached.
    Counter eventsRelayed;
};

}  // namespace server::metrics
