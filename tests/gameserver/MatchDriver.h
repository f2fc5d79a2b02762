#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/gameserver/GameWorld.h"

namespace server::game::testing {

// Plays the humans of one table the way the game client does: on a report naming one of them, rolls
// and moves the first token the rules allow, until a report names a winner.
class MatchDriver {
public:
    struct Player {
        PlayerIdentity identity;
        ConnectionId connection = kNoConnection;
    };

    MatchDriver(GameWorld& world, std::vector<Player> players) : world_(world), players_(std::move(players)) {}

    // The winner's user id; nothing when no winner came within `maxSteps` turns of play.
    std::optional<std::string> PlayToEnd(int maxSteps = 20000);
    // Every event each player received while playing, by name; the batch with the winner's report included.
    const std::map<std::string, int>& Received() const { return received_; }
    // The events of that name a player received while playing, in order; every event for an empty name.
    std::vector<SentEvent> Relayed(ConnectionId connection, const std::string& name) const;

private:
    bool PlayTurn(const Player& player, const nlohmann::json& report);

    GameWorld& world_;
    std::vector<Player> players_;
    std::map<std::string, int> received_;
    std::vector<SentEvent> log_;
};

// The latest "playerObject" report sent to a connection, without taking it.
std::optional<nlohmann::json> LatestReport(const RecordingChannel& channel, ConnectionId connection);
// The entry of the report whose turn it is, or null.
const nlohmann::json* SeatOnTurn(const nlohmann::json& report);
const nlohmann::json* SeatOf(const nlohmann::json& report, const std::string& userId);
const nlohmann::json* Winner(const nlohmann::json& report);

}  // namespace server::game::testing
