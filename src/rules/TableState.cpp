/*
 * Keeps the seats and token positions of a table, together with values derived from them: global
 * positions, square masks, stack flags, the finish order and the count of playing seats. Both
 * SetTokenPosition and MarkSeatLeft write through PlaceToken, which refreshes the seat's derived
 * values at once, so queries can read them without recomputing. Finishing and leaving each lower
 * the playing count, at most once per seat between them.
 */
#include "rules/TableState.h"

#include <utility>

namespace rules {

TableState TableState::ForPlayers(int numberOfPlayers) {
    switch (numberOfPlayers) {
        case 2: return TableState({true, false, true, false});
        case 3: return TableState({true, true, true, false});
        case 4: return TableState({true, true, true, true});
        default: return TableState({false, false, false, false});
    }
}

TableState::TableState(std::array<bool, Board::MAX_SEATS> seatsPresent) {
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        seats_[seat].isPresent = seatsPresent[seat];
        playingSeatCount_ += seatsPresent[seat] ? 1 : 0;
    }
}

int TableState::PresentSeatCount() const {
    int count = 0;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) count += IsSeatPresent(seat) ? 1 : 0;
    return count;
}

bool TableState::AreAllTokensInYard(int seat) const {
    // An invalid seat counts as all in the yard, and so does an absent one, whose positions stay
    // 0.
    if (!Board::IsValidSeat(seat)) return true;
    // Positions are never negative, so all are 0 exactly when their bits together are.
    int anyOut = 0;
    for (int position : seats_[seat].positions) anyOut |= position;
    return anyOut == 0;
}

int TableState::TokensHomeCount(int seat) const {
    if (!Board::IsValidSeat(seat)) return 0;
    int count = 0;
    for (int position : seats_[seat].positions) count += Board::IsHome(position) ? 1 : 0;
    return count;
}

PositionError TableState::SetTokenPosition(TokenRef token, int currentPos) {
    // The seat is checked before it is used as an index, and a refusal returns before anything is
    // written.
    if (!Board::IsValidSeat(token.seat)) return PositionError::InvalidSeat;
    if (!seats_[token.seat].isPresent) return PositionError::SeatAbsent;
    if (seats_[token.seat].isLeft) return PositionError::SeatLeft;
    if (!Board::IsValidTokenId(token.tokenId)) return PositionError::InvalidToken;
    if (!Board::IsValidPosition(currentPos)) return PositionError::InvalidPosition;
    PlaceToken(token.seat, token.tokenId, currentPos);
    // Only an arrival home can complete a seat, so other placements skip the count.
    if (Board::IsHome(currentPos)) RecordFinishIfComplete(token.seat);
    return PositionError::None;
}

void TableState::PlaceToken(int seat, int tokenId, int currentPos) {
    seats_[seat].positions[tokenId] = currentPos;
    seats_[seat].globalPositions[tokenId] = Board::GlobalPosition(seat, currentPos);
    // Reads the global positions, so it has to follow the writes above.
    RefreshSquares(seat);
}

void TableState::RefreshSquares(int seat) {
    SeatState& state = seats_[seat];
    std::uint64_t squares = 0;
    bool hasCatchableStack = false;
    // Without branches: a move places one or two tokens, and where they stand is as good as random.
    for (int globalPos : state.globalPositions) {
        const std::uint64_t isOnTrack = globalPos != Board::NO_POSITION;
        // Square 1 is bit 0 and square 52 is bit 51, the layout callers test with Board::RingBit.
        // Off the track the shifted value is 0, and the & 63 keeps the shift count in range even
        // for NO_POSITION.
        const std::uint64_t bit = isOnTrack << ((globalPos - 1) & 63);
        // Tested before the token's own bit is added, so only an earlier token on the same square
        // counts as a stack.
        hasCatchableStack |= Board::IsCatchableGlobalPosition(globalPos) & ((squares & bit) != 0);
        squares |= bit;
    }
    state.squareMask = squares;
    state.hasCatchableStack = hasCatchableStack;
}

void TableState::MarkSeatLeft(int seat) {
    if (!IsSeatPresent(seat) || seats_[seat].isLeft) return;
    // A finished seat was already taken off the count when its last token came home.
    if (!seats_[seat].isFinished) --playingSeatCount_;
    seats_[seat].isLeft = true;
    // Uses PlaceToken because SetTokenPosition refuses a seat that has left. A finish recorded
    // earlier stays in the finish order.
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) PlaceToken(seat, tokenId, Board::YARD_POS);
}

TokenList TableState::TokensAtGlobalPosition(int globalPos) const {
    TokenList tokens;
    // Tokens in the yard or a home lane also hold NO_POSITION and would otherwise all match.
    if (globalPos == Board::NO_POSITION) return tokens;
    // Absent seats keep every token off the track, so they never match.
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            tokens.PushBackIf({seat, tokenId}, seats_[seat].globalPositions[tokenId] == globalPos);
        }
    }
    return tokens;
}

SeatList TableState::Ranking() const {
    SeatList ranking = finishers_;
    SeatList playing;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        if (IsSeatPlaying(seat)) playing.push_back(seat);
    }
    // Stable insertion by progress keeps seat order among equals; four seats at most.
    for (std::size_t i = 1; i < playing.size(); ++i) {
        // The strict comparison leaves ties alone: seats 0, 1 and 2 with progress 40, 90 and 40
        // come out as 1, 0, 2.
        for (std::size_t j = i; j > 0 && Progress(playing[j]) > Progress(playing[j - 1]); --j) {
            std::swap(playing[j], playing[j - 1]);
        }
    }
    for (int seat : playing) ranking.push_back(seat);
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        // A seat that finished and then left is already among the finishers, so it is skipped here
        // and no seat is listed twice.
        if (IsSeatLeft(seat) && !HasSeatFinished(seat)) ranking.push_back(seat);
    }
    return ranking;
}

void TableState::RecordFinishIfComplete(int seat) {
    // Setting a token home again on a finished seat must not list it twice or lower the playing
    // count again.
    if (seats_[seat].isFinished || TokensHomeCount(seat) < Board::TOTAL_TOKENS) return;
    seats_[seat].isFinished = true;
    finishers_.push_back(seat);
    --playingSeatCount_;
}

int TableState::Progress(int seat) const {
    int progress = 0;
    // Sums seat-local positions, which count from each seat's own start, so 57, 57, 3 and 0 make
    // 117 for any seat.
    for (int position : seats_[seat].positions) progress += position;
    return progress;
}

}  // namespace rules
