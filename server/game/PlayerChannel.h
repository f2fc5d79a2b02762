#pragma once

#include <cstdint>

#include "server/game/SharedPacket.h"

namespace server::game {

// A connection to the main namespace, as the game knows it. Ids are never reused, so an id kept after its
// connection ended reaches nobody.
using ConnectionId = std::uint64_t;
inline constexpr ConnectionId kNoConnection = 0;

// How the game sends to its players' connections.
class PlayerChannel {
public:
    virtual ~PlayerChannel() = default;
    // Does nothing for a connection that has ended.
    virtual void Send(ConnectionId connection, const SharedPacket& packet) = 0;
    // Sends what one seat did to another seat's connection. True when that connection's socket is held
    // here; false when the packet went on to the node that holds it, which counts it as relayed there.
    [[nodiscard]] virtual bool Relay(ConnectionId connection, const SharedPacket& packet) {
        Send(connection, packet);
        return true;
    }
};

}  // namespace server::game
