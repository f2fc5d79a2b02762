#include "rules/PracticeMatch.h"

#include <algorithm>

#include "rules/MoveRules.h"
#include "rules/SeededRandomSource.h"
#include "rules/TurnRules.h"

namespace rules {

PracticeMatch::PracticeMatch(int numberOfPlayers, const ComputerOpponent& opponent, RandomSource& random)
    : table_(TableState::ForPlayers(numberOfPlayers)), opponent_(opponent), random_(random) {}

PracticeTurn PracticeMatch::PlayTurn() {
    // Every path returns a turn built in place: the outcome is a few hundred bytes and a whole turn takes
    // well under a microsecond, so a copy would show.
    if (IsOver()) return PracticeTurn{-1, 0, RefusedMove(MoveError::SeatNotPlaying)};
    if (!isPlayAgain_) currentSeat_ = TurnRules::NextTurnSeat(table_, currentSeat_);
    const int diceValue = RollFor(currentSeat_);
    return PracticeTurn{currentSeat_, diceValue, PlayRoll(currentSeat_, diceValue)};
}

MoveResult PracticeMatch::PlayRoll(int seat, int diceValue) {
    const int tokenId = ChooseToken(seat, diceValue);
    // One named result on every path, so it is built in the caller's turn and never copied.
    MoveResult result = tokenId < 0 ? RefusedMove(MoveError::TokenCannotMove)
                                    : MoveRules::ApplyMove(table_, {seat, tokenId}, diceValue);
    isPlayAgain_ = result.IsOk() && result.outcome.isPlayAgain;
    return result;
}

int PracticeMatch::ChooseToken(int seat, int diceValue) {
    // With at most one token able to move the opponent has no choice: every situation lists only that
    // token. Skipping its draws changes which numbers later rolls get, not how likely anything is.
    const LegalMoveList moves = MoveRules::LegalMoves(table_, seat, diceValue);
    if (moves.size() <= 1) return moves.empty() ? -1 : moves[0].tokenId;
    const MovableTokensData stats = ComputerOpponent::GetTokenStats(table_, seat, diceValue);
    return opponent_.GetBestTokenToMove(stats, table_, seat, random_);
}

MoveResult PracticeMatch::RefusedMove(MoveError error) {
    MoveResult result;
    result.error = error;
    return result;
}

int PracticeMatch::RollFor(int seat) {
    // Practice matches never set the bot-winner flag; only the server's announcement does, online.
    const int diceValue = dice_[seat].GetDiceNumber(table_.AreAllTokensInYard(seat), false, random_);
    CountRoll(seat, diceValue);
    return diceValue;
}

void PracticeMatch::CountRoll(int seat, int diceValue) {
    ++turns_;
    if (diceValue != Board::SIX) {
        sixRuns_[seat] = 0;
        return;
    }
    ++sixes_;
    longestSixRun_ = std::max(longestSixRun_, ++sixRuns_[seat]);
}

PracticeMatchResult PracticeMatch::Simulate(const PracticeMatchSettings& settings) {
    PracticeMatchResult result;
    if (settings.numberOfPlayers < 2 || settings.numberOfPlayers > Board::MAX_SEATS) return result;
    SeededRandomSource random(settings.seed);
    const ComputerOpponent opponent(settings.parameters);
    PracticeMatch match(settings.numberOfPlayers, opponent, random);
    while (!match.IsOver() && match.Turns() < settings.turnCap) match.PlayTurn();

    result.status = match.IsOver() ? PracticeMatchStatus::Finished : PracticeMatchStatus::TurnCapReached;
    result.finishOrder = match.Table().Finishers();
    result.ranking = match.Table().Ranking();
    result.turns = match.Turns();
    result.sixes = match.Sixes();
    result.longestSixRun = match.LongestSixRun();
    return result;
}

}  // namespace rules
