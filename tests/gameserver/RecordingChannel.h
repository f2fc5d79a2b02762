#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/game/PlayerChannel.h"

namespace server::game::testing {

// One event a connection was sent, decoded from its Engine.IO text.
struct SentEvent {
    ConnectionId connection = kNoConnection;
    std::string name;
    nlohmann::json argument;
};

// Keeps every event the game sends, in order, for the test to read back per connection.
class RecordingChannel final : public PlayerChannel {
public:
    void Send(ConnectionId connection, const SharedPacket& packet) override;

    // The events sent to a connection since the last Take for it, optionally of one name only.
    std::vector<SentEvent> Take(ConnectionId connection, std::string_view name = {});
    // The last event of that name sent to the connection and not taken yet.
    std::optional<SentEvent> Last(ConnectionId connection, std::string_view name) const;
    std::size_t CountOf(ConnectionId connection, std::string_view name) const;
    void Clear() { events_.clear(); }

private:
    std::vector<SentEvent> events_;
};

}  // namespace server::game::testing
