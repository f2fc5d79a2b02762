/*
 * Plays whole practice matches from seeds and checks what must hold for them however the dice
 * fall. Most tests call Simulate and inspect its summary: status, ranking, finishers, turns and
 * sixes. One drives a match turn by turn instead, predicting the next seat from the turn rules and
 * comparing it with the seat that really played.
 */
#include "rules/PracticeMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rules/SeededRandomSource.h"
#include "rules/TurnRules.h"

namespace rules {
namespace {

// Works on a copy, so two rankings can be compared by who is in them, regardless of place.
std::vector<int> Sorted(const SeatList& seats) {
    std::vector<int> sorted(seats.begin(), seats.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Scans the full range of seats and asks the table, because occupied seats need not be
// consecutive. The result is ascending, ready to compare with Sorted.
std::vector<int> SeatsOf(int numberOfPlayers) {
    const TableState table = TableState::ForPlayers(numberOfPlayers);
    std::vector<int> seats;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        if (table.IsSeatPresent(seat)) seats.push_back(seat);
    }
    return seats;
}

TEST(PracticeMatchTest, EverySeededMatchOfTwoThreeAndFourSeatsEndsWithAFullRanking) {
    for (int numberOfPlayers = 2; numberOfPlayers <= 4; ++numberOfPlayers) {
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            PracticeMatchSettings settings;
            settings.numberOfPlayers = numberOfPlayers;
            settings.seed = seed;
            const PracticeMatchResult result = PracticeMatch::Simulate(settings);
            ASSERT_EQ(result.status, PracticeMatchStatus::Finished) << numberOfPlayers << " seats, seed " << seed;
            // The last seat is ranked without finishing, so four players give three finishers.
            ASSERT_EQ(result.finishOrder.size(), static_cast<std::size_t>(numberOfPlayers - 1)) << "seed " << seed;
            // Equality after sorting also rules out a seat that is missing or listed twice.
            ASSERT_EQ(Sorted(result.ranking), SeatsOf(numberOfPlayers)) << "seed " << seed;
            // This form of std::equal takes no end for the second range, so it relies on the
            // ranking's length having been asserted just above.
            ASSERT_TRUE(std::equal(result.finishOrder.begin(), result.finishOrder.end(), result.ranking.begin()));
            // The practice dice never give one seat two sixes in a row.
            ASSERT_LE(result.longestSixRun, 1) << "seed " << seed;
            // A token leaves the yard only on a six, so no match can finish without one.
            ASSERT_GT(result.sixes, 0);
        }
    }
}

TEST(PracticeMatchTest, TurnsFollowTheTurnOrderAndTheFinishersHaveEveryTokenHome) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        SeededRandomSource random(seed);
        const ComputerOpponent opponent;
        PracticeMatch match(4, opponent, random);
        // The opening turn belongs to the seat after 0, not to seat 0 itself.
        int expectedSeat = TurnRules::NextTurnSeat(match.Table(), 0);
        int sixes = 0;
        while (!match.IsOver()) {
            const PracticeTurn turn = match.PlayTurn();
            ASSERT_EQ(turn.seat, expectedSeat) << "seed " << seed << ", turn " << match.Turns();
            sixes += turn.diceValue == Board::SIX;
            if (turn.IsMoved()) {
                ASSERT_EQ(turn.move.outcome.diceValue, turn.diceValue);
            }
            // Read after the turn has been played, so a seat that has just finished is already
            // accounted for in the table.
            expectedSeat = turn.IsPlayAgain() ? turn.seat : TurnRules::NextTurnSeat(match.Table(), turn.seat);
        }
        EXPECT_EQ(sixes, match.Sixes());
        for (int seat : match.Table().Finishers()) EXPECT_EQ(match.Table().TokensHomeCount(seat), Board::TOTAL_TOKENS);
        EXPECT_EQ(match.PlayTurn().seat, -1) << "a finished match plays nothing";
    }
}

TEST(PracticeMatchTest, ASeedReplaysTheSameMatch) {
    PracticeMatchSettings settings;
    settings.seed = 4242;
    const PracticeMatchResult first = PracticeMatch::Simulate(settings);
    const PracticeMatchResult second = PracticeMatch::Simulate(settings);
    EXPECT_EQ(first.ranking, second.ranking);
    EXPECT_EQ(first.turns, second.turns);
    EXPECT_EQ(first.sixes, second.sixes);
}

TEST(PracticeMatchTest, AMatchStillRunningAtTheTurnCapIsReportedAsSuch) {
    PracticeMatchSettings settings;
    settings.turnCap = 10;
    const PracticeMatchResult result = PracticeMatch::Simulate(settings);
    EXPECT_EQ(result.status, PracticeMatchStatus::TurnCapReached);
    EXPECT_EQ(result.turns, 10);
    // Bringing four tokens from start to home takes 4 x 56 = 224 steps, far beyond ten rolls of at
    // most six.
    EXPECT_TRUE(result.finishOrder.empty());
}

TEST(PracticeMatchTest, OnlyTwoToFourSeatsMakeAMatch) {
    // Takes both neighbours of the valid range, 1 and 5, plus zero and a negative count. Each must
    // be refused before a turn is played.
    for (int numberOfPlayers : {-1, 0, 1, 5}) {
        PracticeMatchSettings settings;
        settings.numberOfPlayers = numberOfPlayers;
        const PracticeMatchResult result = PracticeMatch::Simulate(settings);
        EXPECT_EQ(result.status, PracticeMatchStatus::InvalidSettings) << numberOfPlayers;
        EXPECT_EQ(result.turns, 0);
    }
}

}  // namespace
}  // namespace rules
