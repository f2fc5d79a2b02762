#pragma once

#include <cstddef>
#include <string_view>

#include "server/game/SharedPacket.h"

namespace server::game {

class FrameLink;

// Who hears a link's frames and its end: the Engine.IO session it carries.
class FrameReceiver {
public:
    virtual ~FrameReceiver() = default;
    virtual void OnFrame(FrameLink& link, std::string_view text, bool isBinary) = 0;
    // Once, when the link has ended for any reason; no frame follows.
    virtual void OnLinkClosed(FrameLink& link) = 0;
};

// A message-oriented link to one client (a WebSocket), used on the game loop only.
class FrameLink {
public:
    virtual ~FrameLink() = default;
    virtual void SetReceiver(FrameReceiver* receiver) = 0;
    // Queues one text frame; frames leave in order.
    virtual void SendFrame(SharedPacket frame) = 0;
    // Sends what is queued, then closes. The receiver hears OnLinkClosed unless it was detached first.
    virtual void CloseLink() = 0;
    virtual std::size_t QueuedBytes() const = 0;
};

}  // namespace server::game
