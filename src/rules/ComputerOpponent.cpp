#include "rules/ComputerOpponent.h"

#include <array>
#include <bit>
#include <cstdint>

namespace rules {
namespace {

int RingDistance(int fromGlobalPos, int toGlobalPos) {
    const int distance = toGlobalPos - fromGlobalPos;
    return distance + Board::TOTAL_GLOBAL_POS * (distance < 0);
}

// Global positions of the opposing tokens that can be caught (on the track, off the safe squares). A
// square holding two of them is listed twice: each opposing token counts.
struct CatchableSquares {
    // Room for every token of the table, so the scan below may write one slot past the last kept square.
    std::array<int, Board::MAX_SEATS * Board::TOTAL_TOKENS> squares;
    int count = 0;
};

void CollectCatchableOpponents(const TableState& table, int seat, CatchableSquares& catchable) {
    // Written to every slot and kept by advancing the count, without a branch per token; the count lives
    // in a register until the end.
    int count = 0;
    for (int other = 0; other < Board::MAX_SEATS; ++other) {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            const int globalPos = table.GlobalPosition({other, tokenId});
            catchable.squares[count] = globalPos;
            count += (other != seat) & Board::IsCatchableGlobalPosition(globalPos);
        }
    }
    catchable.count = count;
}

// How a square stands to the catchable opposing tokens, one count per opposing token that qualifies.
struct OpponentCounts {
    int kill = 0;
    int chase = 0;
    int inDanger = 0;
};

OpponentCounts CountOpponentsNear(const CatchableSquares& opponents, int globalPos, int diceValue) {
    OpponentCounts counts;
    for (int i = 0; i < opponents.count; ++i) {
        const int opponentGlobalPos = opponents.squares[i];
        const int ahead = RingDistance(globalPos, opponentGlobalPos);
        const int behind = RingDistance(opponentGlobalPos, globalPos);
        counts.kill += ahead == diceValue;
        counts.chase += (ahead > 0) & (ahead <= ComputerOpponent::NEAR_DISTANCE) & (ahead != diceValue);
        counts.inDanger += (behind > 0) & (behind <= ComputerOpponent::NEAR_DISTANCE);
    }
    return counts;
}

// The catchable opposing tokens as a ring of squares, laid out twice so that the seven squares on either
// side of any square are one shift away: `ahead` holds ring index i at bit i and again, for the first
// squares, past bit 51; `behind` holds index i at bit i + 8 and the last eight squares below bit 8. Usable
// for counting only when no square holds two of them (each opposing token counts, a bit cannot say two).
struct OpponentRing {
    std::uint64_t ahead = 0;
    std::uint64_t behind = 0;
    bool isOneTokenPerSquare = true;
};

OpponentRing CatchableRing(const TableState& table, int seat) {
    std::uint64_t squares = 0;
    bool isOneTokenPerSquare = true;
    for (int other = 0; other < Board::MAX_SEATS; ++other) {
        if (other == seat) continue;
        const std::uint64_t seatSquares = table.CatchableMask(other);
        isOneTokenPerSquare &= !table.HasCatchableStack(other) & ((squares & seatSquares) == 0);
        squares |= seatSquares;
    }
    constexpr int LOOK_BEHIND = ComputerOpponent::NEAR_DISTANCE + 1;
    return {squares | (squares << Board::TOTAL_GLOBAL_POS),
            (squares << LOOK_BEHIND) | (squares >> (Board::TOTAL_GLOBAL_POS - LOOK_BEHIND)), isOneTokenPerSquare};
}

constexpr std::array<std::uint8_t, 128> BITS_IN_SEVEN = [] {
    std::array<std::uint8_t, 128> bits{};
    for (int value = 0; value < 128; ++value)
        bits[value] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(value)));
    return bits;
}();

OpponentCounts CountOpponentsOnRing(const OpponentRing& ring, int globalPos, int diceValue) {
    static_assert(ComputerOpponent::NEAR_DISTANCE == 7, "the windows are seven squares wide");
    constexpr std::uint64_t WINDOW = (1u << ComputerOpponent::NEAR_DISTANCE) - 1;
    // Square g is ring index g - 1: the squares g + 1 to g + 7 start at bit g of `ahead`, and g - 7 to
    // g - 1 (ring indices g - 8 to g - 2) at bit g of `behind`.
    const std::uint64_t ahead = (ring.ahead >> globalPos) & WINDOW;
    const std::uint64_t behind = (ring.behind >> globalPos) & WINDOW;
    OpponentCounts counts;
    counts.kill = static_cast<int>((ahead >> (diceValue - 1)) & 1u);
    counts.chase = BITS_IN_SEVEN[ahead] - counts.kill;
    counts.inDanger = BITS_IN_SEVEN[behind];
    return counts;
}

// How many times one token is listed in each situation, indexed by `ActionStates`.
using TokenSituations = std::array<std::uint32_t, ACTION_STATE_COUNT>;

// Sorts one token into its situations. Written as flags and counts rather than branches: which situations
// hold is as good as random from roll to roll, and a mispredicted branch costs more than the arithmetic.
TokenSituations SituationsOf(int position, int diceValue, const OpponentCounts& near) {
    const int destination = position + diceValue;
    const bool isOpening = Board::IsInYard(position) & (diceValue == Board::SIX);
    const bool isOnTrack = Board::IsOnTrack(position);
    const bool isLaneMove = (position > Board::LAST_TRACK_POS) & (destination <= Board::END_POS);
    const bool isNearHome = Board::END_POS - position <= Board::SIX;
    const bool isSafeDestination =
        isOnTrack & ((destination > Board::LAST_TRACK_POS) | Board::IsSafeGlobalPosition(destination));
    const auto count = [](auto value) { return static_cast<std::uint32_t>(value); };
    return {
        count(isOpening),                                     // Open
        count(isOnTrack * near.kill),                         // Kill
        count(isLaneMove & (destination == Board::END_POS)),  // Pass
        count((isOnTrack & isNearHome) * near.inDanger),      // InDangerOnWinningPos
        count(isSafeDestination & isNearHome),                // WinningTokenToSafe
        count(isSafeDestination & !isNearHome),               // NormalTokenToSafe
        count(isOnTrack * near.inDanger),                     // InDangerOnNormalPos
        count(isOnTrack * near.chase),                        // Chase
        count(isOpening | isLaneMove | isOnTrack),            // Movables
    };
}

}  // namespace

ComputerOpponent::ComputerOpponent(ActionParameters parameters) : parameters_(parameters) {}

int ComputerOpponent::GetTokenDistance(const TableState& table, TokenRef fromToken, TokenRef toToken) {
    const int from = table.GlobalPosition(fromToken);
    const int to = table.GlobalPosition(toToken);
    if (from == Board::NO_POSITION || to == Board::NO_POSITION) return -1;
    return RingDistance(from, to);
}

MovableTokensData ComputerOpponent::GetTokenStats(const TableState& table, int seat, int diceValue) {
    MovableTokensData stats;
    if (!table.IsSeatPlaying(seat) || !Board::IsValidDiceValue(diceValue)) return stats;
    const OpponentRing ring = CatchableRing(table, seat);
    // Stacked opponents are counted one by one from a list; only then is the list needed.
    CatchableSquares stacked;
    if (!ring.isOneTokenPerSquare) CollectCatchableOpponents(table, seat, stacked);
    // Each situation's word is built a token at a time from token 3 down, shifting the earlier tokens up a
    // byte, so the nine words stay in registers.
    TokenSituations packed{};
    for (int tokenId = Board::TOTAL_TOKENS - 1; tokenId >= 0; --tokenId) {
        // Off the track the counts are taken at square 1 and multiplied away, keeping the roll free of
        // branches.
        const int globalPos = table.GlobalPosition({seat, tokenId});
        const int square = globalPos == Board::NO_POSITION ? 1 : globalPos;
        const OpponentCounts near = ring.isOneTokenPerSquare ? CountOpponentsOnRing(ring, square, diceValue)
                                                             : CountOpponentsNear(stacked, square, diceValue);
        const TokenSituations situations = SituationsOf(table.TokenPosition(seat, tokenId), diceValue, near);
        for (int state = 0; state < ACTION_STATE_COUNT; ++state)
            packed[state] = (packed[state] << 8) | situations[state];
    }
    stats.occurrences = packed;
    return stats;
}

int ComputerOpponent::GetBestTokenToMove(const MovableTokensData& movableTokens, const TableState& table, int seat,
                                         RandomSource& random) const {
    // The situations on offer as bits, so the loop visits only those; most rolls offer two or three.
    unsigned offered = 0;
    for (int index = ActionStateIndex(ActionStates::Open); index <= ActionStateIndex(ActionStates::Chase); ++index) {
        offered |= static_cast<unsigned>(!movableTokens.IsEmpty(static_cast<ActionStates>(index))) << index;
    }
    for (; offered != 0; offered &= offered - 1) {
        const auto state = static_cast<ActionStates>(std::countr_zero(offered));
        if (!IsStateTaken(state, random)) continue;
        return movableTokens.EntryAt(state, random.NextBelow(movableTokens.Size(state)));
    }
    return FurthestToken(movableTokens, table, seat);
}

bool ComputerOpponent::IsStateTaken(ActionStates state, RandomSource& random) const {
    const std::int32_t seen = parameters_.Seen(state);
    // A stored table may say a situation was never seen; a share of nothing is no reason to take it.
    if (seen <= 0) return false;
    // taken / seen * 100 >= r, compared exactly: a floating quotient such as 57 / 100 * 100 falls just
    // short of 57 and would refuse a draw the learnt share allows.
    const std::int64_t draw = random.NextBelow(PERCENT);
    return static_cast<std::int64_t>(parameters_.Taken(state)) * PERCENT >= draw * seen;
}

int ComputerOpponent::FurthestToken(const MovableTokensData& movableTokens, const TableState& table, int seat) {
    int best = -1;
    int bestPosition = -1;
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
        if (movableTokens.Count(ActionStates::Movables, tokenId) == 0) continue;
        const int position = table.TokenPosition(seat, tokenId);
        if (position > bestPosition) {
            best = tokenId;
            bestPosition = position;
        }
    }
    return best;
}

void ComputerOpponent::LearnPlayerAction(const MovableTokensData& movableTokens, int movedTokenId) {
    // A move of no token teaches nothing; counting only what was seen would bias every share downwards.
    if (!Board::IsValidTokenId(movedTokenId)) return;
    for (int index = 0; index < ACTION_STATE_COUNT; ++index) {
        const auto state = static_cast<ActionStates>(index);
        parameters_.AddCounts(state, movableTokens.Count(state, movedTokenId), movableTokens.IsEmpty(state) ? 0 : 1);
    }
}

}  // namespace rules
