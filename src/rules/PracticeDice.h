#pragma once

#include "rules/RandomSource.h"

namespace rules {

// One seat's dice in a practice match (`GetDiceNumber`). A six comes 6 times in 20 while the seat's
// `continuesSixAppearCount` is 0 (3 in 20 when the bot-winner flag is set and a token is out of the yard);
// a six raises the count, and the next roll, drawn from one to five only, brings it back down. So a seat
// never rolls two sixes in a row. Each seat owns one of these for the whole match.
class PracticeDice {
public:
    static constexpr int SIX_DRAW_RANGE = 20;
    static constexpr int SIX_LIMIT = 6;
    static constexpr int BOT_WINNER_SIX_LIMIT = 3;
    static constexpr int NON_SIX_FACES = 5;

    // The next dice value, 1 to 6. `isAllTokensInYard`: no token of the seat has left the yard.
    int GetDiceNumber(bool isAllTokensInYard, bool isBotWinner, RandomSource& random);

    int ContinuesSixAppearCount() const { return continuesSixAppearCount_; }

private:
    int continuesSixAppearCount_ = 0;
};

}  // namespace rules
