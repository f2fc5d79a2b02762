#include "rules/ComputerOpponent.h"

#include <array>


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

CatchableSquares CatchableOpponents(const TableState& table, int seat) {
    CatchableSquares catchable;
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
    return catchable;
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

// Sorts one token into its situations. Written as flags and counts rather than branches: which situations
// hold is as good as random from roll to roll, and a mispredicted branch costs more than the arithmetic.
void AddTokenStats(int tokenId, int position, int globalPos, int diceValue, const CatchableSquares& opponents,
                   MovableTokensData& stats) {
    const int destination = position + diceValue;
    const bool isOpening = Board::IsInYard(position) & (diceValue == Board::SIX);
    const bool isOnTrack = Board::IsOnTrack(position);
    const bool isLaneMove = (position > Board::LAST_TRACK_POS) & (destination <= Board::END_POS);
    const bool isNearHome = Board::END_POS - position <= Board::SIX;
    const bool isSafeDestination = isOnTrack & ((destination > Board::LAST_TRACK_POS) | Board::IsSafeGlobalPosition(destination));

    stats.Add(ActionStates::Open, tokenId, isOpening);
    stats.Add(ActionStates::Pass, tokenId, isLaneMove & (destination == Board::END_POS));
    stats.Add(ActionStates::Movables, tokenId, isOpening | isLaneMove | isOnTrack);
    stats.Add(ActionStates::WinningTokenToSafe, tokenId, isSafeDestination & isNearHome);
    stats.Add(ActionStates::NormalTokenToSafe, tokenId, isSafeDestination & !isNearHome);

    // Off the track the counts are read at square 1 and then multiplied away.
    const OpponentCounts near = CountOpponentsNear(opponents, isOnTrack ? globalPos : 1, diceValue);
    stats.Add(ActionStates::Kill, tokenId, isOnTrack * near.kill);
    stats.Add(ActionStates::Chase, tokenId, isOnTrack * near.chase);
    stats.Add(ActionStates::InDangerOnNormalPos, tokenId, isOnTrack * near.inDanger);
    stats.Add(ActionStates::InDangerOnWinningPos, tokenId, (isOnTrack & isNearHome) * near.inDanger);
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
    const CatchableSquares opponents = CatchableOpponents(table, seat);
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
        AddTokenStats(tokenId, table.TokenPosition(seat, tokenId), table.GlobalPosition({seat, tokenId}), diceValue, opponents, stats);
    }
    return stats;
}

int ComputerOpponent::GetBestTokenToMove(const MovableTokensData& movableTokens, const TableState& table, int seat, RandomSource& random) const {
    for (int index = ActionStateIndex(ActionStates::Open); index <= ActionStateIndex(ActionStates::Chase); ++index) {
        const auto state = static_cast<ActionStates>(index);
        const int candidates = movableTokens.Size(state);
        if (candidates == 0 || !IsStateTaken(state, random)) continue;
        return movableTokens.EntryAt(state, random.NextBelow(candidates));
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
