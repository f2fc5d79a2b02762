/*
 * Decodes each event packet the game sends into a connection, a name and an argument, and keeps
 * them in one list in sending order. Last and CountOf look at that list without changing it, while
 * Take removes what it returns, so events already taken are no longer found by the other two.
 */
#include "tests/gameserver/RecordingChannel.h"

#include <algorithm>
#include <stdexcept>

namespace server::game::testing {

void RecordingChannel::Send(ConnectionId connection, const SharedPacket& packet) {
    // The game sends only one-argument events: "42" and the array of name and argument.
    if (packet->rfind("42", 0) != 0) throw std::logic_error("not an event: " + *packet);
    const auto array = nlohmann::json::parse(packet->substr(2));
    // An event without an argument is kept with a null one.
    events_.push_back(
        SentEvent{connection, array.at(0).get<std::string>(), array.size() > 1 ? array.at(1) : nlohmann::json()});
}

std::vector<SentEvent> RecordingChannel::Take(ConnectionId connection, std::string_view name) {
    std::vector<SentEvent> taken;
    std::vector<SentEvent> kept;
    for (auto& event : events_) {
        // An empty name matches every event of the connection. Both lists keep the sending order.
        const bool isWanted = event.connection == connection && (name.empty() || event.name == name);
        (isWanted ? taken : kept).push_back(std::move(event));
    }
    events_ = std::move(kept);
    return taken;
}

std::optional<SentEvent> RecordingChannel::Last(ConnectionId connection, std::string_view name) const {
    for (auto event = events_.rbegin(); event != events_.rend(); ++event) {
        if (event->connection == connection && event->name == name) return *event;
    }
    return std::nullopt;
}

std::size_t RecordingChannel::CountOf(ConnectionId connection, std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const SentEvent& event) {
        return event.connection == connection && event.name == name;
    }));
}

}  // namespace server::game::testing
