#pragma once

#include <array>
#include <cstdint>

#include "rules/ActionParameters.h"
#include "rules/Board.h"
#include "rules/ComputerOpponent.h"
#include "rules/MoveOutcome.h"
#include "rules/PracticeDice.h"
#include "rules/RandomSource.h"
#include "rules/TableState.h"

namespace rules {

// One turn of a practice match as it was played.
struct PracticeTurn {
    int seat = -1;
    int diceValue = 0;
    // The move made; `TokenCannotMove` when the roll could move no token.
    MoveResult move;

    bool IsMoved() const { return move.IsOk(); }
    bool IsPlayAgain() const { return move.IsOk() && move.outcome.isPlayAgain; }
};

enum class PracticeMatchStatus { Finished, TurnCapReached, InvalidSettings };

struct PracticeMatchSettings {
    // Four-seat matches average about 670 turns and the longest of 100,000 seeded ones took about 1,500;
    // a match still running after more than sixty times that counts as stalled.
    static constexpr int DEFAULT_TURN_CAP = 100000;

    int numberOfPlayers = 4;
    std::uint64_t seed = 0;
    int turnCap = DEFAULT_TURN_CAP;
    ActionParameters parameters = ActionParameters::Default();
};

struct PracticeMatchResult {
    PracticeMatchStatus status = PracticeMatchStatus::InvalidSettings;
    // Seats in the order they finished; all but one when the match is finished.
    SeatList finishOrder;
    // Every seat: the finishers, then the one left playing.
    SeatList ranking;
    int turns = 0;
    int sixes = 0;
    // The most sixes one seat rolled in a row, counting that seat's own rolls.
    int longestSixRun = 0;
};

// A practice match with the computer opponent on every seat, played turn by turn by the practice rules:
// the seat after seat 0 begins, each roll comes from the seat's practice dice, the opponent chooses, and a
// six, a capture or a token home gives the seat another turn. The server's bots and the benchmarks play
// whole matches with `Simulate`.
class PracticeMatch {
public:
    // `opponent` and `random` must outlive the match.
    PracticeMatch(int numberOfPlayers, const ComputerOpponent& opponent, RandomSource& random);

    bool IsOver() const { return table_.IsMatchOver(); }
    // Plays the next turn; a finished match plays nothing and returns a turn with seat -1.
    PracticeTurn PlayTurn();

    const TableState& Table() const { return table_; }
    int Turns() const { return turns_; }
    int Sixes() const { return sixes_; }
    int LongestSixRun() const { return longestSixRun_; }

    // Plays a whole match from a seed; a match still running after `turnCap` turns is reported as
    // `TurnCapReached`, a player count other than 2, 3 or 4 as `InvalidSettings`.
    static PracticeMatchResult Simulate(const PracticeMatchSettings& settings);

private:
    int RollFor(int seat);
    void CountRoll(int seat, int diceValue);
    // Lets the opponent choose, moves the token and notes whether the seat plays again.
    MoveResult PlayRoll(int seat, int diceValue);
    int ChooseToken(int seat, int diceValue);
    static MoveResult RefusedMove(MoveError error);

    TableState table_;
    const ComputerOpponent& opponent_;
    RandomSource& random_;
    std::array<PracticeDice, Board::MAX_SEATS> dice_{};
    std::array<int, Board::MAX_SEATS> sixRuns_{};
    // The match starts as if seat 0 had just played, so the seat after it begins.
    int currentSeat_ = 0;
    bool isPlayAgain_ = false;
    int turns_ = 0;
    int sixes_ = 0;
    int longestSixRun_ = 0;
};

}  // namespace rules
