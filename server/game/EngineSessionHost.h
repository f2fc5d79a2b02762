#pragma once

#include <string_view>

namespace server::game {

class EngineSession;

// What a session tells the server that owns it, on the game loop.
class EngineSessionHost {
public:
    virtual ~EngineSessionHost() = default;
    virtual void OnSessionMessage(EngineSession& session, std::string_view data, bool isBinary) = 0;
    // Once; the host removes the session afterwards, never during this call.
    virtual void OnSessionClosed(EngineSession& session, std::string_view reason) = 0;
};

}  // namespace server::game
