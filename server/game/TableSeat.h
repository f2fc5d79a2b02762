#pragma once

#include <cstdint>
#include <string>

#include "server/game/PlayerChannel.h"

namespace server::game {

enum class SeatStatus { Active, Left, Eliminated };

// One participant of a table, human or computer, in the order of the table's report.
struct TableSeat {
    std::int64_t accountId = 0;  // 0 for a computer player
    std::string userId;          // as the reports carry it: the account id, or a negative number for a computer
    std::string userName;
    // The name as JSON text, escaped once when the seat is taken, for the reports of every turn.
    std::string userNameJson;
    bool isBot = false;
    int lives = 0;
    SeatStatus status = SeatStatus::Active;
    // The connection the seat's events go to; none while its player is away.
    ConnectionId connection = kNoConnection;
    // The player's share of the table's dice, from his join; empty for a computer player.
    std::string clientSeed;
};

}  // namespace server::game
