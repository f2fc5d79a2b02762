#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/game/SharedPacket.h"

namespace server::game {

// The body of a long-polling request or answer: Engine.IO packets separated by the record separator 0x1e.
class PollingPayload {
public:
    static constexpr char kSeparator = '\x1e';

    PollingPayload() = delete;

    // The records of a body, views into it; an empty body is one empty record.
    static std::vector<std::string_view> Split(std::string_view body);
    static std::string Join(const std::vector<SharedPacket>& packets);
};

}  // namespace server::game
