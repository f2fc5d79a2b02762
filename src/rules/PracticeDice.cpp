/*
 * Turns draws from a RandomSource into one seat's dice values, with a counter carried between
 * rolls deciding whether a six is possible.
 */
#include "rules/PracticeDice.h"

#include "rules/Board.h"

namespace rules {

int PracticeDice::GetDiceNumber(bool isAllTokensInYard, bool isBotWinner, RandomSource& random) {
    if (continuesSixAppearCount_ <= 0) {
        const int limit = isBotWinner && !isAllTokensInYard ? BOT_WINNER_SIX_LIMIT : SIX_LIMIT;
        if (random.NextBelow(SIX_DRAW_RANGE) < limit) {
            ++continuesSixAppearCount_;
            return Board::SIX;
        }
    }
    // Also reached after a missed six, which therefore takes two draws.
    const int value = Board::MIN_DICE_VALUE + random.NextBelow(NON_SIX_FACES);
    if (continuesSixAppearCount_ >= 1) --continuesSixAppearCount_;
    return value;
}

}  // namespace rules
