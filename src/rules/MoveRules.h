#pragma once

#include "rules/Board.h"
#include "rules/MoveOutcome.h"
#include "rules/SmallList.h"
#include "rules/TableState.h"

namespace rules {

struct LegalMove {
    int tokenId = 0;
    int fromPos = 0;
    int toPos = 0;

    friend bool operator==(const LegalMove&, const LegalMove&) = default;
};

using LegalMoveList = SmallList<LegalMove, Board::TOTAL_TOKENS>;

// Which tokens may move, where they go and what a move does to the table. Stateless: the same answers for
// the match driver, which animates a planned move, and for the server, which applies it.
class MoveRules {
public:
    MoveRules() = delete;

    // The seat's tokens that may move with `diceValue`, in token id order; none for a seat that does not
    // play or an invalid value.
    static LegalMoveList LegalMoves(const TableState& table, int seat, int diceValue);

    // The token to move without asking (`GetDefaultTokenToMove`): the lowest id when exactly one token may
    // move or every movable token stands on the same position; -1 when the player must choose or nothing
    // can move.
    static int DefaultTokenToMove(const TableState& table, int seat, int diceValue);

    // The positions visited step by step; empty when the token cannot move.
    static MovePath Path(int currentPos, int diceValue);

    static MoveError CheckMove(const TableState& table, TokenRef token, int diceValue);

    // What the move would do, leaving the table as it is. `error` says why a move is refused.
    static MoveResult PlanMove(const TableState& table, TokenRef token, int diceValue);

    // Plans the move and, when it is legal, carries it out: the token moves, captured tokens go back to
    // the yard and a seat whose last token came home is recorded as finished. A refused move changes
    // nothing.
    static MoveResult ApplyMove(TableState& table, TokenRef token, int diceValue);

private:
    static void CollectLanding(const TableState& table, MoveOutcome& outcome);
};

}  // namespace rules
