#pragma once

#include "rules/ActionParameters.h"
#include "rules/MovableTokensData.h"
#include "rules/RandomSource.h"
#include "rules/TableState.h"
#include "rules/TokenRef.h"

namespace rules {

// The computer opponent (the logic of `AIManager`): it sorts a seat's tokens into situations for a roll,
// takes a situation with the probability learnt from the user, and learns from every move the user makes.
// It owns the table in use; the client stores it through `GetActionParameters()`.
class ComputerOpponent {
public:
    static constexpr int NEAR_DISTANCE = 7;
    static constexpr int PERCENT = 100;

    explicit ComputerOpponent(ActionParameters parameters = ActionParameters::Default());

    const ActionParameters& GetActionParameters() const { return parameters_; }

    // Squares from `fromToken` forward to `toToken` on the ring of 52 (0 to 51), whether or not `fromToken`
    // would turn into its home lane first; -1 when either is off the track.
    static int GetTokenDistance(const TableState& table, TokenRef fromToken, TokenRef toToken);

    // The situations of every token of `seat` for `diceValue` (1 to 6); every listed token may move. Empty
    // for a seat that does not play.
    static MovableTokensData GetTokenStats(const TableState& table, int seat, int diceValue);

    // The token id to move, or -1 when nothing can move. Situations `Open` to `Chase` are tried in order,
    // each taken with probability taken / seen (a situation never seen is passed over); a taken situation
    // gives one of its entries at random. If none is taken, the movable token furthest along moves.
    int GetBestTokenToMove(const MovableTokensData& movableTokens, const TableState& table, int seat,
                           RandomSource& random) const;

    // The user moved `movedTokenId` with these options: each situation's taken count grows by the times the
    // token is listed in it, and the seen count of every situation that listed any token by one. An
    // invalid token id changes nothing.
    void LearnPlayerAction(const MovableTokensData& movableTokens, int movedTokenId);

private:
    bool IsStateTaken(ActionStates state, RandomSource& random) const;
    static int FurthestToken(const MovableTokensData& movableTokens, const TableState& table, int seat);

    ActionParameters parameters_;
};

}  // namespace rules
