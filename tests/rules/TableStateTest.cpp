/*
 * Covers the table's bookkeeping: who sits, where tokens stand, who has finished or left, and how
 * these decide the end of the match and the ranking. Tables are built through MakeTable or
 * ForPlayers and changed by SetTokenPosition and MarkSeatLeft, and the queries are then read back.
 * Finishing is a consequence of placing tokens, while leaving is marked explicitly, and both take
 * a seat out of play.
 */
#include "rules/TableState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "TableBuilder.h"

namespace rules {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Asks about every seat index instead of counting up to the number of players, so gaps show: two
// players give 0 and 2.
std::vector<int> PresentSeats(const TableState& table) {
    std::vector<int> seats;
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        if (table.IsSeatPresent(seat)) seats.push_back(seat);
    }
    return seats;
}

TEST(TableStateTest, PracticeSeatingLeavesTheExpectedSeatsEmpty) {
    // Player counts outside two to four seat nobody at all, which leaves an empty table instead of
    // a partly filled one.
    const struct {
        int numberOfPlayers;
        std::vector<int> seats;
    } cases[] = {{2, {0, 2}}, {3, {0, 1, 2}}, {4, {0, 1, 2, 3}}, {1, {}}, {5, {}}, {0, {}}};
    for (const auto& c : cases) {
        const TableState table = TableState::ForPlayers(c.numberOfPlayers);
        EXPECT_EQ(PresentSeats(table), c.seats) << c.numberOfPlayers << " players";
        EXPECT_EQ(table.PlayingSeatCount(), static_cast<int>(c.seats.size()));
    }
}

TEST(TableStateTest, SettingAPositionRefusesWhatIsNotATokenOfASeatAtTheTable) {
    // Seats 0 and 2 are dealt in and seat 2 then leaves, so seat 1 is absent and seat 2 has left,
    // two refusals that must stay distinct.
    TableState table = MakeTable(2, {}, {2});
    const struct {
        TokenRef token;
        int position;
        PositionError expected;
    } cases[] = {
        {{0, 0}, 30, PositionError::None},
        {{0, 3}, 57, PositionError::None},
        {{0, 1}, 0, PositionError::None},
        {{4, 0}, 1, PositionError::InvalidSeat},
        {{-1, 0}, 1, PositionError::InvalidSeat},
        {{1, 0}, 1, PositionError::SeatAbsent},
        {{2, 0}, 1, PositionError::SeatLeft},
        {{0, 4}, 1, PositionError::InvalidToken},
        {{0, 0}, 58, PositionError::InvalidPosition},
        {{0, 0}, -1, PositionError::InvalidPosition},
    };
    for (const auto& c : cases) {
        // The snapshot covers all seats, so a refused call that moved some other token would show
        // up too.
        const TablePositions before = PositionsOf(table);
        EXPECT_EQ(table.SetTokenPosition(c.token, c.position), c.expected)
            << c.token.seat << "/" << c.token.tokenId << " to " << c.position;
        if (c.expected != PositionError::None) {
            EXPECT_EQ(PositionsOf(table), before);
        }
    }
    // Token 0 was set to 30 by the first case, and the later refusals of 58 and -1 must not have
    // disturbed it.
    EXPECT_EQ(table.TokenPosition(0, 0), 30);
    EXPECT_EQ(table.TokenPosition(0, 3), 57);
    // Reading a seat that does not exist answers -1, where 0 would mean a token in the yard.
    EXPECT_EQ(table.TokenPosition(9, 0), -1);
}

TEST(TableStateTest, SeatsFinishOnceInTheOrderTheirLastTokenCameHome) {
    TableState table = TableState::ForPlayers(4);
    // Seat 2 goes home before seat 0, so an order by seat number would fail the check.
    for (int seat : {2, 0}) {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId)
            table.SetTokenPosition({seat, tokenId}, Board::END_POS);
    }
    // Placing a token on the end again, where it already stands, must not enter the seat a second
    // time.
    table.SetTokenPosition({2, 1}, Board::END_POS);
    EXPECT_THAT(table.Finishers(), ElementsAre(2, 0));
    EXPECT_FALSE(table.IsSeatPlaying(2));
    EXPECT_EQ(table.PlayingSeatCount(), 2);
    EXPECT_FALSE(table.IsMatchOver());

    // A correction that takes a token back out does not undo a finish: the finish order only grows.
    table.SetTokenPosition({2, 1}, 40);
    EXPECT_TRUE(table.HasSeatFinished(2));
    EXPECT_THAT(table.Finishers(), ElementsAre(2, 0));
}

TEST(TableStateTest, ASeatThatLeavesTakesItsTokensOffTheBoardOnce) {
    TableState table = MakeTable(4, {{1, 0, 20}, {1, 1, 55}, {0, 0, 7}});
    table.MarkSeatLeft(1);
    // A repeated leave changes nothing: the playing count below stays 3, not 2.
    table.MarkSeatLeft(1);
    EXPECT_TRUE(table.IsSeatLeft(1));
    EXPECT_FALSE(table.IsSeatPlaying(1));
    EXPECT_TRUE(table.AreAllTokensInYard(1));
    EXPECT_EQ(table.GlobalPosition({1, 0}), -1);
    EXPECT_EQ(table.PlayingSeatCount(), 3);
    EXPECT_EQ(table.TokenPosition(0, 0), 7);
}

TEST(TableStateTest, TheMatchIsOverWhenAtMostOneSeatStillPlays) {
    // One of two seats has finished, so a single seat still plays and the match ends.
    TableState twoPlayers = MakeTable(2, {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 57}});
    EXPECT_TRUE(twoPlayers.IsMatchOver());

    // Three seats play at first, then two, then one, and only the last of these ends the match.
    TableState fourPlayers = MakeTable(4, {}, {3});
    EXPECT_FALSE(fourPlayers.IsMatchOver());
    fourPlayers.MarkSeatLeft(1);
    EXPECT_FALSE(fourPlayers.IsMatchOver());
    fourPlayers.MarkSeatLeft(0);
    EXPECT_TRUE(fourPlayers.IsMatchOver());
}

TEST(TableStateTest, RankingPutsFinishersFirstThenProgressThenThoseWhoLeft) {
    // Seat 3 is home, seat 2 is ahead of seat 0, and seat 1 leaves, which gives 3, 2, 0, 1. Equal
    // progress falls back to seat order.
    TableState table =
        MakeTable(4, {{3, 0, 57}, {3, 1, 57}, {3, 2, 57}, {3, 3, 57}, {0, 0, 10}, {2, 0, 30}, {2, 1, 2}});
    table.MarkSeatLeft(1);
    EXPECT_THAT(table.Ranking(), ElementsAre(3, 2, 0, 1));

    const TableState tied = TableState::ForPlayers(3);
    EXPECT_THAT(tied.Ranking(), ElementsAre(0, 1, 2));
}

TEST(TableStateTest, TokensOnAGlobalSquareComeInSeatAndTokenOrder) {
    // Global 7: seat 0 at 7, seat 3 at 20 (offset 39, 59 - 52); lane and yard tokens stand on no square.
    const TableState table = MakeTable(4, {{3, 2, 20}, {0, 1, 7}, {3, 0, 20}, {1, 0, 52}});
    EXPECT_THAT(table.TokensAtGlobalPosition(7), ElementsAreArray<TokenRef>({{0, 1}, {3, 0}, {3, 2}}));
    // Yard tokens have global position -1 themselves, so asking for -1 must not collect them.
    EXPECT_TRUE(table.TokensAtGlobalPosition(-1).empty());
    EXPECT_TRUE(table.TokensAtGlobalPosition(8).empty());
}

}  // namespace
}  // namespace rules
