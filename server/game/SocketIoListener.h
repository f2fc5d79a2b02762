#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "server/game/PlayerChannel.h"
#include "server/game/PlayerIdentity.h"

namespace server::game {

// The game hears the connections of the main namespace through this, on the game loop.
class SocketIoListener {
public:
    virtual ~SocketIoListener() = default;
    virtual void OnConnected(ConnectionId connection, const PlayerIdentity& identity) = 0;
    virtual void OnDisconnected(ConnectionId connection) = 0;
    // `argument` is the first argument after the event name, null when there is none.
    virtual void OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) = 0;
};

}  // namespace server::game
