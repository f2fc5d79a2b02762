#pragma once

#include <array>

namespace rules {

// Where a path index of a seat stands: on the shared track (a main point, 0 to 51 in the direction of
// play) or in the seat's own home lane (0 to 4 the lane squares, 5 the home).
enum class PathSegment { MainTrack, HomeLane };

struct PathPoint {
    PathSegment segment = PathSegment::MainTrack;
    int index = 0;

    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// The board geometry shared by every seat. Positions are seat-local (`currentPos`): 0 the yard, 1 to 51 the
// shared track, 52 to 56 the home lane, 57 home. Seat s starts on main point 13*s, its `globalValue`.
// Dice values are pips, 1 to 6 (the client's `DiceNumber` is the value less one).
class Board {
public:
    Board() = delete;

    static constexpr int MAX_SEATS = 4;
    static constexpr int TOTAL_TOKENS = 4;
    static constexpr int TOTAL_GLOBAL_POS = 52;
    static constexpr int SEAT_OFFSET_STEP = 13;
    static constexpr int YARD_POS = 0;
    static constexpr int FIRST_TRACK_POS = 1;
    static constexpr int LAST_TRACK_POS = 51;
    static constexpr int FIRST_HOME_LANE_POS = 52;
    static constexpr int END_POS = 57;
    // A seat's path: 51 main points from its start square, then five lane squares and the home.
    static constexpr int PATH_LENGTH = 57;
    static constexpr int MIN_DICE_VALUE = 1;
    static constexpr int SIX = 6;
    static constexpr int NO_POSITION = -1;
    static constexpr std::array<int, 8> SAFE_SQUARES = {1, 9, 14, 22, 27, 35, 40, 48};
    // One bit per safe square, square g at bit g: the question is asked for every token on every roll.
    static constexpr unsigned long long SAFE_SQUARE_MASK = (1ull << 1) | (1ull << 9) | (1ull << 14) | (1ull << 22) |
                                                           (1ull << 27) | (1ull << 35) | (1ull << 40) | (1ull << 48);
    // The shared track as a ring of 52 bits, global position g at bit g - 1 (`RingBit`), and the part of
    // it where a token can be captured.
    static constexpr unsigned long long RING_MASK = (1ull << TOTAL_GLOBAL_POS) - 1;
    static constexpr unsigned long long CATCHABLE_RING_MASK = RING_MASK & ~(SAFE_SQUARE_MASK >> 1);

    static constexpr bool IsValidSeat(int seat) { return seat >= 0 && seat < MAX_SEATS; }
    static constexpr bool IsValidTokenId(int tokenId) { return tokenId >= 0 && tokenId < TOTAL_TOKENS; }
    static constexpr bool IsValidPosition(int currentPos) { return currentPos >= YARD_POS && currentPos <= END_POS; }
    static constexpr bool IsValidDiceValue(int diceValue) { return diceValue >= MIN_DICE_VALUE && diceValue <= SIX; }

    static constexpr bool IsInYard(int currentPos) { return currentPos == YARD_POS; }
    static constexpr bool IsOnTrack(int currentPos) {
        return currentPos >= FIRST_TRACK_POS && currentPos <= LAST_TRACK_POS;
    }
    // The five lane squares only; home itself is `IsHome`.
    static constexpr bool IsOnHomeLane(int currentPos) {
        return currentPos >= FIRST_HOME_LANE_POS && currentPos < END_POS;
    }
    static constexpr bool IsHome(int currentPos) { return currentPos == END_POS; }

    // The seat's offset on the shared track (`globalValue`).
    static constexpr int SeatOffset(int seat) { return SEAT_OFFSET_STEP * seat; }

    // The square a track position stands on, 1 to 52, the same number for every seat; global position g is
    // main point g - 1. Two tokens of different seats meet when these are equal. Off the track: -1.
    static constexpr int GlobalPosition(int seat, int currentPos) {
        if (!IsOnTrack(currentPos)) return NO_POSITION;
        int global = currentPos + SeatOffset(seat);
        return global > TOTAL_GLOBAL_POS ? global - TOTAL_GLOBAL_POS : global;
    }

    // A track square where a token can be captured; false for -1 (off the track). Without a branch: it is
    // asked for every opposing token on every roll, and the answer is as good as random.
    static constexpr bool IsCatchableGlobalPosition(int globalPos) {
        return (((CATCHABLE_RING_MASK << 1) >> (globalPos & 63)) & 1u) != 0;
    }

    // Global position 1 to 52 as its bit of the ring.
    static constexpr unsigned long long RingBit(int globalPos) { return 1ull << (globalPos - 1); }

    // One of the eight safe squares; false for anything else, -1 included.
    static constexpr bool IsSafeGlobalPosition(int globalPos) {
        const bool isInMask = static_cast<unsigned>(globalPos) < 64u;
        return isInMask & (((SAFE_SQUARE_MASK >> (globalPos & 63)) & 1u) != 0);
    }

    // A token here can never be captured: the safe track squares (the same for every seat, as every offset
    // is a multiple of 13), every lane square and home. The yard is not a stop point.
    static constexpr bool IsSafePosition(int currentPos) {
        if (currentPos > LAST_TRACK_POS) return true;
        return IsSafeGlobalPosition(currentPos);
    }

    // Where a token at `currentPos` goes with `diceValue`, or -1 when it may not move: a yard token leaves
    // only with a six and then stands on its start square (position 1); any other token moves the full
    // value and must land on home exactly, never beyond it.
    static constexpr int Destination(int currentPos, int diceValue) {
        if (!IsValidPosition(currentPos) || !IsValidDiceValue(diceValue)) return NO_POSITION;
        if (IsInYard(currentPos)) return diceValue == SIX ? FIRST_TRACK_POS : NO_POSITION;
        int destination = currentPos + diceValue;
        return destination <= END_POS ? destination : NO_POSITION;
    }

    static constexpr bool CanMove(int currentPos, int diceValue) {
        return Destination(currentPos, diceValue) != NO_POSITION;
    }

    // The index of a position in the seat's 57-point path (`currentPos` - 1), or -1 for the yard.
    static constexpr int PathIndex(int currentPos) {
        if (currentPos < FIRST_TRACK_POS || currentPos > END_POS) return NO_POSITION;
        return currentPos - 1;
    }

    // What the seat's path point `pathIndex` is: main points from 13*s onward, wrapping after point 51,
    // then the home-lane points. The match driver builds `GetWayPoint` from this.
    static constexpr PathPoint SeatPathPoint(int seat, int pathIndex) {
        if (pathIndex < LAST_TRACK_POS) {
            return {PathSegment::MainTrack, (SeatOffset(seat) + pathIndex) % TOTAL_GLOBAL_POS};
        }
        return {PathSegment::HomeLane, pathIndex - LAST_TRACK_POS};
    }

    static constexpr std::array<PathPoint, PATH_LENGTH> SeatPath(int seat) {
        std::array<PathPoint, PATH_LENGTH> path{};
        for (int i = 0; i < PATH_LENGTH; ++i) path[i] = SeatPathPoint(seat, i);
        return path;
    }
};

static_assert([] {
    unsigned long long mask = 0;
    for (int square : Board::SAFE_SQUARES) mask |= 1ull << square;
    return mask == Board::SAFE_SQUARE_MASK;
}());

}  // namespace rules
