#pragma once

#include "server/metrics/Counter.h"
#include "server/metrics/Gauge.h"

namespace server::metrics {

// What the game server counts, on its loop thread; the scrape reads it from the web listener's. Each count
// is this node's share of a cluster's, so that the sum over the nodes is the cluster's count.
struct GameMetrics {
    // Clients whose socket this node holds, connected to the main namespace with a valid token; not the
    // stand-ins through which this node's tables reach players connected to other nodes.
    Gauge connections;
    // Tables of this node (their owner) whose match has begun and has not been decided yet.
    Gauge tablesRunning;
    // Rolls, moves and chat lines of one seat delivered to another seat's client on this node, one per
    // client reached, wherever the table is.
    Counter eventsRelayed;
};

}  // namespace server::metrics
