#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/Board.h"
#include "rules/SmallList.h"
#include "rules/TokenRef.h"

namespace rules {

using SeatList = SmallList<int, Board::MAX_SEATS>;
// Every token of the table fits: four seats of four tokens.
using TokenList = SmallList<TokenRef, Board::MAX_SEATS * Board::TOTAL_TOKENS>;

enum class PositionError { None, InvalidSeat, SeatAbsent, SeatLeft, InvalidToken, InvalidPosition };

constexpr std::string_view DescribePositionError(PositionError error) {
    switch (error) {
        case PositionError::None: return "no error";
        case PositionError::InvalidSeat: return "no such seat";
        case PositionError::SeatAbsent: return "nobody sits at that seat";
        case PositionError::SeatLeft: return "the seat's participant has left";
        case PositionError::InvalidToken: return "no such token";
        case PositionError::InvalidPosition: return "the position is not 0 to 57";
    }
    return "unknown error";
}

// The whole table: which seats are seated, which left, every token's seat-local position and the order in
// which seats finished. It is the one state the server keeps per table, and the snapshot the match driver
// hands to the rules. Invariant: a present seat whose four tokens are home is in the finish order, in the
// order in which that happened; the finish order only grows.
class TableState {
public:
    // Seats as a practice match seats them: 2 players at seats 0 and 2, 3 at seats 0 to 2, 4 at all.
    // Any other count gives a table without seats.
    static TableState ForPlayers(int numberOfPlayers);
    explicit TableState(std::array<bool, Board::MAX_SEATS> seatsPresent);

    bool IsSeatPresent(int seat) const { return Board::IsValidSeat(seat) && seats_[seat].isPresent; }
    bool IsSeatLeft(int seat) const { return IsSeatPresent(seat) && seats_[seat].isLeft; }
    bool HasSeatFinished(int seat) const { return IsSeatPresent(seat) && seats_[seat].isFinished; }
    // Still takes turns: present, not left and not finished (the seat's `IsAvailable`).
    bool IsSeatPlaying(int seat) const {
        return IsSeatPresent(seat) && !seats_[seat].isLeft && !seats_[seat].isFinished;
    }
    int PresentSeatCount() const;
    int PlayingSeatCount() const { return playingSeatCount_; }

    // -1 for an invalid seat or token.
    int TokenPosition(int seat, int tokenId) const {
        if (!Board::IsValidSeat(seat) || !Board::IsValidTokenId(tokenId)) return Board::NO_POSITION;
        return seats_[seat].positions[tokenId];
    }
    int TokenPosition(TokenRef token) const { return TokenPosition(token.seat, token.tokenId); }
    int GlobalPosition(TokenRef token) const {
        if (!Board::IsValidSeat(token.seat) || !Board::IsValidTokenId(token.tokenId)) return Board::NO_POSITION;
        return seats_[token.seat].globalPositions[token.tokenId];
    }
    bool AreAllTokensInYard(int seat) const;

    // The squares the seat's tokens stand on as a ring of bits (`Board::RingBit`), and the part of them
    // where a token can be captured; kept up to date with every placement, since every roll asks.
    std::uint64_t SquareMask(int seat) const { return Board::IsValidSeat(seat) ? seats_[seat].squareMask : 0; }
    std::uint64_t CatchableMask(int seat) const { return SquareMask(seat) & Board::CATCHABLE_RING_MASK; }
    // Two or more of the seat's tokens share a square where they can be captured.
    bool HasCatchableStack(int seat) const { return Board::IsValidSeat(seat) && seats_[seat].hasCatchableStack; }
    int TokensHomeCount(int seat) const;

    // Puts a token anywhere (a server correction, or the driver mirroring its tokens); refuses what is not a
    // token of a seat still at the table or not a position, and records the finish if this completes the
    // seat.
    PositionError SetTokenPosition(TokenRef token, int currentPos);

    // The participant is gone: its tokens leave the board (position 0, so they are never met or captured)
    // and it takes no more turns. Marking it again changes nothing.
    void MarkSeatLeft(int seat);

    // Every token on global position `globalPos` (1 to 52), in seat order and token id order.
    TokenList TokensAtGlobalPosition(int globalPos) const;

    const SeatList& Finishers() const { return finishers_; }
    // Over when at most one seat still plays: in a practice match that is all but one seat finished.
    bool IsMatchOver() const { return PlayingSeatCount() <= 1; }
    // Every present seat ranked: finishers in finishing order, then seats still playing by their tokens'
    // progress (ties in seat order), then seats that left, in seat order.
    SeatList Ranking() const;

private:
    struct SeatState {
        bool isPresent = false;
        bool isLeft = false;
        bool isFinished = false;
        std::array<int, Board::TOTAL_TOKENS> positions{};
        // Kept with `positions`: every roll asks where each token stands on the shared track.
        std::array<int, Board::TOTAL_TOKENS> globalPositions{Board::NO_POSITION, Board::NO_POSITION, Board::NO_POSITION,
                                                             Board::NO_POSITION};
        std::uint64_t squareMask = 0;
        bool hasCatchableStack = false;
    };

    void PlaceToken(int seat, int tokenId, int currentPos);
    void RefreshSquares(int seat);

    void RecordFinishIfComplete(int seat);
    int Progress(int seat) const;

    std::array<SeatState, Board::MAX_SEATS> seats_{};
    SeatList finishers_;
    int playingSeatCount_ = 0;
};

}  // namespace rules
