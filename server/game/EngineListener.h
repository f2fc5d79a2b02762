#pragma once

#include <string_view>

namespace server::game {

class EngineSession;

// The layer above Engine.IO (Socket.IO) hears what each session does, on the game loop.
class EngineListener {
public:
    virtual ~EngineListener() = default;
    virtual void OnOpen(EngineSession& session) = 0;
    virtual void OnMessage(EngineSession& session, std::string_view data, bool isBinary) = 0;
    // Once per session; the session is gone right after.
    virtual void OnClose(EngineSession& session, std::string_view reason) = 0;
};

}  // namespace server::game
