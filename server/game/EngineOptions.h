#pragma once

#include <chrono>
#include <cstddef>

namespace server::game {

// The Engine.IO limits and timings of the game server, announced to every client in the open packet.
struct EngineOptions {
    // The server pings every pingInterval and closes a session whose pong is not back within pingTimeout.
    std::chrono::milliseconds pingInterval{25000};
    std::chrono::milliseconds pingTimeout{20000};
    // A WebSocket probe must finish its upgrade within this, or it is closed and polling goes on.
    std::chrono::milliseconds upgradeTimeout{10000};
    // A session that has not joined the main namespace within this is closed.
    std::chrono::milliseconds connectTimeout{45000};
    // Largest packet, WebSocket message or polling body accepted from a client. The game's biggest request
    // is a chat line; the protocol's default of 1 MB would only let one client hold more memory.
    std::size_t maxPayload = 100000;
    // Outgoing bytes a session may have waiting; a client that stops reading is closed past this.
    std::size_t maxQueuedBytes = 1 << 20;
    std::size_t maxSessions = 20000;
};

}  // namespace server::game
