/*
 * Two stateless turn decisions: whether a roll earns its seat another turn, and which playing seat
 * comes next.
 */
#include "rules/TurnRules.h"

namespace rules {

bool TurnRules::IsPlayAgain(int diceValue, bool isKilledAnyToken, bool isTokenPass, bool isTokenNotAvailableToMove,
                            bool isPass) {
    if (isTokenNotAvailableToMove || isPass) return false;
    return diceValue == Board::SIX || isKilledAnyToken || isTokenPass;
}

int TurnRules::NextTurnSeat(const TableState& table, int currentSeat) {
    int start = Board::IsValidSeat(currentSeat) ? currentSeat : -1;
    for (int step = 1; step <= Board::MAX_SEATS; ++step) {
        // From seat 3, step 1 gives (3 + 1 + 4) % 4 = 0.
        int seat = (start + step + Board::MAX_SEATS) % Board::MAX_SEATS;
        if (table.IsSeatPlaying(seat)) return seat;
    }
    return -1;
}

}  // namespace rules
