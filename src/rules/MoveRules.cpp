/*
 * Works out where a seat's tokens can go with a roll and what a move does to the table. ApplyMove
 * starts from PlanMove, which has CheckMove refuse bad input, fills the outcome field by field and
 * lets CollectLanding sort the other tokens on the landing square into captured and sharing ones.
 * Planning only reads the table; ApplyMove alone writes to it, and only after the whole outcome is
 * known.
 */
#include "rules/MoveRules.h"

#include <bit>
#include <cstdint>

#include "rules/TurnRules.h"

namespace rules {

LegalMoveList MoveRules::LegalMoves(const TableState& table, int seat, int diceValue) {
    LegalMoveList moves;
    if (!table.IsSeatPlaying(seat)) return moves;
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
        int fromPos = table.TokenPosition(seat, tokenId);
        // Destination answers NO_POSITION for a move that cannot be made, so an invalid dice value
        // needs no check of its own and leaves the list empty.
        int toPos = Board::Destination(fromPos, diceValue);
        if (toPos != Board::NO_POSITION) moves.push_back({tokenId, fromPos, toPos});
    }
    return moves;
}

int MoveRules::DefaultTokenToMove(const TableState& table, int seat, int diceValue) {
    LegalMoveList moves = LegalMoves(table, seat, diceValue);
    if (moves.empty()) return -1;
    for (const LegalMove& move : moves) {
        // Comparing with the first entry is enough. Movable tokens at 5, 5 and 5 give the lowest
        // id, because the list is in id order; 5, 5 and 9 give -1.
        if (move.fromPos != moves[0].fromPos) return -1;
    }
    return moves[0].tokenId;
}

MovePath MoveRules::Path(int currentPos, int diceValue) {
    MovePath path;
    const int destination = Board::Destination(currentPos, diceValue);
    if (destination == Board::NO_POSITION) return path;
    // Always six writes, kept or not, so the loop does not end on the dice value.
    for (int step = 1; step <= Board::SIX; ++step) path.PushBackIf(currentPos + step, currentPos + step <= destination);
    return path;
}

MoveError MoveRules::CheckMove(const TableState& table, TokenRef token, int diceValue) {
    // The first failing check names the error. An absent seat does not play either, so presence is
    // asked first to report InvalidSeat rather than SeatNotPlaying.
    if (!table.IsSeatPresent(token.seat)) return MoveError::InvalidSeat;
    if (!table.IsSeatPlaying(token.seat)) return MoveError::SeatNotPlaying;
    if (!Board::IsValidTokenId(token.tokenId)) return MoveError::InvalidToken;
    if (!Board::IsValidDiceValue(diceValue)) return MoveError::InvalidDiceValue;
    if (!Board::CanMove(table.TokenPosition(token), diceValue)) return MoveError::TokenCannotMove;
    return MoveError::None;
}

MoveResult MoveRules::PlanMove(const TableState& table, TokenRef token, int diceValue) {
    MoveResult result;
    result.error = CheckMove(table, token, diceValue);
    if (!result.IsOk()) return result;

    MoveOutcome& outcome = result.outcome;
    outcome.token = token;
    outcome.diceValue = diceValue;
    outcome.fromPos = table.TokenPosition(token);
    outcome.toPos = Board::Destination(outcome.fromPos, diceValue);
    outcome.path = Path(outcome.fromPos, diceValue);
    outcome.landingGlobalPos = Board::GlobalPosition(token.seat, outcome.toPos);
    outcome.isSafeLanding = Board::IsSafePosition(outcome.toPos);
    outcome.isTokenPass = Board::IsHome(outcome.toPos);
    // The table still shows the token before its move, so it is not counted among those home:
    // three there already plus this one complete the seat.
    outcome.isSeatFinished = outcome.isTokenPass && table.TokensHomeCount(token.seat) == Board::TOTAL_TOKENS - 1;
    // Needs token, toPos, landingGlobalPos and isSafeLanding filled in, and must run before the
    // play-again rule asks about captures.
    CollectLanding(table, outcome);
    outcome.isPlayAgain = TurnRules::IsPlayAgain(diceValue, outcome.IsKilledAnyToken(), outcome.isTokenPass, false,
                                                 outcome.isSeatFinished);
    return result;
}

MoveResult MoveRules::ApplyMove(TableState& table, TokenRef token, int diceValue) {
    MoveResult result = PlanMove(table, token, diceValue);
    if (!result.IsOk()) return result;
    for (const CapturedToken& captured : result.outcome.captured)
        table.SetTokenPosition(captured.token, Board::YARD_POS);
    // CheckMove has established that the seat plays and the token exists. If toPos is home, this
    // call also records the finish of a completed seat.
    table.SetTokenPosition(token, result.outcome.toPos);
    return result;
}

void MoveRules::CollectLanding(const TableState& table, MoveOutcome& outcome) {
    const TokenRef mover = outcome.token;
    if (outcome.landingGlobalPos == Board::NO_POSITION) {
        // Lane squares and home belong to one seat, so only its own tokens can be there.
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            // Both positions are local to the same seat, so they compare directly without a global
            // position.
            if (tokenId != mover.tokenId && table.TokenPosition(mover.seat, tokenId) == outcome.toPos) {
                outcome.sharingSquare.push_back({mover.seat, tokenId});
            }
        }
        return;
    }
    // Most landings meet nobody, which the seats' square masks tell at once.
    std::uint64_t occupied = 0;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) occupied |= table.SquareMask(seat);
    if ((occupied & Board::RingBit(outcome.landingGlobalPos)) == 0) return;
    // Otherwise find the others as a mask of (seat * 4 + token id) bits, then visit the bits that are set.
    unsigned others = 0;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            const bool isThere = table.GlobalPosition({seat, tokenId}) == outcome.landingGlobalPos;
            // The single & evaluates both comparisons, keeping the loop body free of branches.
            const bool isMover = (seat == mover.seat) & (tokenId == mover.tokenId);
            others |= static_cast<unsigned>(isThere & !isMover) << (seat * Board::TOTAL_TOKENS + tokenId);
        }
    }
    // Each pass clears the lowest set bit, so both lists fill in seat order and then token id
    // order.
    for (; others != 0; others &= others - 1) {
        const int bit = std::countr_zero(others);
        // Undoes the packing: bit 11 is seat 2, token 3, since 2 * 4 + 3 = 11.
        const TokenRef other{bit / Board::TOTAL_TOKENS, bit % Board::TOTAL_TOKENS};
        if (other.seat != mover.seat && !outcome.isSafeLanding) {
            // Stores the position held before the capture, which ApplyMove then overwrites with
            // the yard.
            outcome.captured.push_back({other, table.TokenPosition(other)});
        } else {
            outcome.sharingSquare.push_back(other);
        }
    }
}

}  // namespace rules
