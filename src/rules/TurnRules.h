#pragma once

#include "rules/TableState.h"

namespace rules {

// Who plays next. The same rules whether the device decides (practice) or the server does (online).
class TurnRules {
public:
    TurnRules() = delete;

    // The seat plays again after a six, a capture or a token reaching home, unless its roll could move no
    // token (even a six) or it has just finished (`isPass`). There is no limit on repeated turns: runs of
    // sixes are shaped by the dice, not cut off here.
    static bool IsPlayAgain(int diceValue, bool isKilledAnyToken, bool isTokenPass, bool isTokenNotAvailableToMove,
                            bool isPass);

    // The first seat after `currentSeat`, wrapping after seat 3, that still plays; after four steps that is
    // `currentSeat` itself if it still plays. -1 when no seat plays. `currentSeat` -1 starts at seat 0.
    static int NextTurnSeat(const TableState& table, int currentSeat);
};

}  // namespace rules
