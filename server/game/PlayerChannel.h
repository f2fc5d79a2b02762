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
};

}  // namespace server::game
