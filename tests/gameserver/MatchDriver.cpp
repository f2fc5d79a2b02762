/*
 * Plays a table by answering what the server relays. PlayToEnd empties each player's channel in
 * turn, hands every report without a winner to PlayTurn, which sends a roll and the first legal
 * move, and then moves the clock on. Each event is counted in received_ and kept in log_, from
 * which Relayed answers afterwards. The seat lookups return pointers into the report passed in, so
 * that report must outlive them.
 */
#include "tests/gameserver/MatchDriver.h"

#include "rules/MoveRules.h"

namespace server::game::testing {

std::optional<nlohmann::json> LatestReport(const RecordingChannel& channel, ConnectionId connection) {
    const auto report = channel.Last(connection, "playerObject");
    if (!report) return std::nullopt;
    return report->argument;
}

const nlohmann::json* SeatOnTurn(const nlohmann::json& report) {
    for (const auto& seat : report) {
        if (seat.at("isturn") == true) return &seat;
    }
    return nullptr;
}

const nlohmann::json* SeatOf(const nlohmann::json& report, const std::string& userId) {
    for (const auto& seat : report) {
        if (seat.at("userId") == userId) return &seat;
    }
    return nullptr;
}

const nlohmann::json* Winner(const nlohmann::json& report) {
    for (const auto& seat : report) {
        if (seat.at("isWin") == true) return &seat;
    }
    return nullptr;
}

std::optional<std::string> MatchDriver::PlayToEnd(int maxSteps) {
    for (int step = 0; step < maxSteps; ++step) {
        for (const auto& player : players_) {
            std::optional<std::string> winner;
            // What follows the winner's report in the same batch (the dice's reveal) is kept too.
            for (auto& event : world_.Channel().Take(player.connection)) {
                ++received_[event.name];
                if (!winner && event.name == "playerObject") {
                    if (const auto* seat = Winner(event.argument)) {
                        winner = seat->at("userId").get<std::string>();
                    } else {
                        PlayTurn(player, event.argument);
                    }
                }
                log_.push_back(std::move(event));
            }
            // Checked after the whole batch is logged; the channels of players later in the list
            // are left unread.
            if (winner) return winner;
        }
        world_.Advance(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

bool MatchDriver::PlayTurn(const Player& player, const nlohmann::json& report) {
    const auto* seat = SeatOnTurn(report);
    const std::string ownId = std::to_string(player.identity.accountId);
    // The same report reaches several players, so only the one it names as on turn answers it.
    if (!seat || seat->value("userId", std::string()) != ownId) return false;
    const std::string tableId = report.at(0).at("tableId");
    const int dice = seat->at("nextturndice");
    world_.Send(player.connection, "diceRoll", GameWorld::DiceRoll(player.identity, tableId, dice));
    Table* table = world_.Lobby().TableOf(player.identity.accountId);
    if (!table || table->Phase() != TablePhase::Running) return true;
    // The move is worked out from the table's own board, with the dice the report announced.
    const auto moves = rules::MoveRules::LegalMoves(table->Board(), table->BoardSeat(table->CurrentSeat()), dice);
    // A roll that no token can use ends the play here, without a moveToken.
    if (moves.empty()) return true;
    world_.Send(player.connection, "moveToken", GameWorld::MoveToken(player.identity, tableId, moves[0].tokenId));
    return true;
}

std::vector<SentEvent> MatchDriver::Relayed(ConnectionId connection, const std::string& name) const {
    std::vector<SentEvent> events;
    for (const auto& event : log_) {
        if (event.connection == connection && (name.empty() || event.name == name)) events.push_back(event);
    }
    return events;
}

}  // namespace server::game::testing
