/*
 * Checks the two decisions that follow a move: whether the same seat rolls again, and otherwise
 * which seat is next. Both are tables of named cases fed to TurnRules, and the name is printed
 * when a case fails. The seat cases build their tables with finished and departed seats to show
 * that both kinds are passed over.
 */
#include "rules/TurnRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableBuilder.h"

namespace rules {
namespace {

struct PlayAgainCase {
    const char* name;
    int diceValue;
    bool isKilledAnyToken;
    bool isTokenPass;
    bool isTokenNotAvailableToMove;
    bool isPass;
    bool expected;
};

TEST(TurnRulesTest, PlayAgainAfterASixACaptureOrATokenHomeButNeverWithoutAMoveOrAfterFinishing) {
    // Two flags override every reason to roll again: nothing could be moved, or the seat has just
    // finished. A six or a capture does not help then.
    const PlayAgainCase cases[] = {
        {"a six", 6, false, false, false, false, true},
        {"a plain three", 3, false, false, false, false, false},
        {"a capture", 3, true, false, false, false, true},
        {"a token home", 2, false, true, false, false, true},
        {"a six that could move nothing", 6, false, false, true, false, false},
        {"the seat's last token home", 3, false, true, false, true, false},
        {"a capturing six by a seat that just finished", 6, true, false, false, true, false},
    };
    for (const PlayAgainCase& c : cases) {
        EXPECT_EQ(TurnRules::IsPlayAgain(c.diceValue, c.isKilledAnyToken, c.isTokenPass, c.isTokenNotAvailableToMove,
                                         c.isPass),
                  c.expected)
            << c.name;
    }
}

// Takes the table by value and returns the changed copy, so calls can be nested and the table
// passed in stays as it was for other cases.
TableState AllHome(TableState table, int seat) {
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId)
        table.SetTokenPosition({seat, tokenId}, Board::END_POS);
    return table;
}

struct NextSeatCase {
    std::string name;
    TableState table;
    int currentSeat;
    int expected;
};

TEST(TurnRulesTest, NextSeatIsTheFirstOneStillPlayingInSeatOrder) {
    TableState twoPlayers = TableState::ForPlayers(2);
    TableState fourPlayers = TableState::ForPlayers(4);
    // Seat 2 has left and seat 1 has finished, so the turn goes from 0 straight to 3.
    TableState withGaps = AllHome(MakeTable(4, {}, {2}), 1);
    // Only seat 0 still plays, so the search comes all the way round to it.
    TableState onlyCurrentLeft = AllHome(AllHome(MakeTable(4, {}, {2}), 1), 3);
    // Seats 1 and 2 have left and 0 and 3 are home, so the search must end with -1 instead of
    // circling on.
    TableState nobodyLeft = AllHome(AllHome(MakeTable(4, {}, {1, 2}), 0), 3);
    const NextSeatCase cases[] = {
        {"four seats pass on in order", fourPlayers, 0, 1},
        {"seat 3 passes on to seat 0", fourPlayers, 3, 0},
        {"two players sit opposite", twoPlayers, 0, 2},
        {"and back", twoPlayers, 2, 0},
        {"finished and left seats are skipped", withGaps, 0, 3},
        {"with every other seat out the current seat plays on", onlyCurrentLeft, 0, 0},
        {"with no seat playing there is no next seat", nobodyLeft, 0, -1},
        {"no current seat starts from seat 0", fourPlayers, -1, 0},
        {"a finished current seat still passes on", AllHome(fourPlayers, 0), 0, 1},
    };
    for (const NextSeatCase& c : cases)
        EXPECT_EQ(TurnRules::NextTurnSeat(c.table, c.currentSeat), c.expected) << c.name;
}

}  // namespace
}  // namespace rules
