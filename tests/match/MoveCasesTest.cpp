/*
 * Checks the rules of a single move and how tokens look and react while it happens. A table of
 * prepared boards is run through one parameterized test, which waits for the user's turn, places
 * the tokens, rolls, taps if there is a choice and compares positions and the next seat. The tests
 * after it use the same way to reach the user's turn and cover taps, stacking, captured tokens
 * walking home and drawing order.
 */
#include "MatchFixture.h"
#include "match/WorldPlacement.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Positions count from the seat's own start: 0 is the yard, 1 the start square, 51 the last track
// square and 57 home. The shared square is position plus seat offset, less 52 when it goes past
// 52, so seat 3 on 20 stands on 20 + 39 - 52 = 7.
struct Placement {
    int seat;
    int tokenId;
    int position;
};

// One roll of the user (seat 0 of four, offsets 0, 13, 26, 39) on a prepared board.
struct MoveCase {
    const char* name;
    std::vector<Placement> board;
    DiceNumber roll;
    std::optional<int> tappedToken;  // none: the move is forced, or nothing can move
    // Only the tokens listed here are compared, so a case names those that matter to it.
    std::vector<Placement> expected;
    bool isPlayAgain;
};

const std::vector<MoveCase>& MoveCases() {
    // Some cases in numbers: from 54 a three lands exactly on 57, while a four would need 58 and
    // stays put. Seat 2 on 4 stands on square 30, where 26 + 4 catches it. Square 48 holds seat 0
    // on 48, seat 1 on 35 and seat 2 on 22 without a capture. The six from 51 needs a tap because
    // a yard token could open instead. Bringing the last token home gives no further turn, unlike
    // earlier ones.
    static const std::vector<MoveCase> cases = {
        {"SixOpensOneTokenOntoItsStartSquare",
         {},
         DiceNumber::SIX,
         {},
         {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}},
         true},
        {"OnlyASixLeavesTheYard", {}, DiceNumber::THREE, {}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, false},
        {"ExactRollEntersHome", {{0, 0, 54}}, DiceNumber::THREE, {}, {{0, 0, 57}}, true},
        {"OvershootCannotMove", {{0, 0, 54}}, DiceNumber::FOUR, {}, {{0, 0, 54}}, false},
        {"SixFromTheLastTrackSquareReachesHome", {{0, 0, 51}}, DiceNumber::SIX, 0, {{0, 0, 57}, {0, 1, 0}}, true},
        {"CaptureOnAnUnsafeSquareSendsTheWholeStackHome",
         {{0, 0, 26}, {2, 0, 4}, {2, 1, 4}},
         DiceNumber::FOUR,
         {},
         {{0, 0, 30}, {2, 0, 0}, {2, 1, 0}},
         true},
        {"NoCaptureOnASafeSquareColoursStandTogether",
         {{0, 0, 45}, {1, 0, 35}, {2, 0, 22}},
         DiceNumber::THREE,
         {},
         {{0, 0, 48}, {1, 0, 35}, {2, 0, 22}},
         false},
        {"OffsetsThirtyNineAndZeroMeetOnSquareSeven",
         {{0, 0, 3}, {3, 0, 20}},
         DiceNumber::FOUR,
         {},
         {{0, 0, 7}, {3, 0, 0}},
         true},
        {"StartSquareIsSafeForEverySeat", {{3, 0, 14}}, DiceNumber::SIX, {}, {{0, 0, 1}, {3, 0, 14}}, true},
        {"OwnTokensStackOnOneSquare", {{0, 0, 10}, {0, 1, 7}}, DiceNumber::THREE, 1, {{0, 0, 10}, {0, 1, 10}}, false},
        {"LastTokenHomeFinishesAndPassesTheTurn",
         {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 56}},
         DiceNumber::ONE,
         {},
         {{0, 3, 57}},
         false},
    };
    return cases;
}

class MoveCasesTest : public MatchFixture, public ::testing::WithParamInterface<MoveCase> {
protected:
    // The computer players roll ones with their tokens in the yard, so the user's turn comes round untouched.
    void ReachUsersTurn() {
        Start(4, BoardColors::BLUE);
        ASSERT_TRUE(RunUntilTurnOf(0));
    }
};

TEST_P(MoveCasesTest, RollMovesTheBoardAsTheRulesSay) {
    const MoveCase& move = GetParam();
    ReachUsersTurn();
    // The board is laid while the user's turn waits for his roll, so no computer move can disturb
    // it.
    for (const Placement& placed : move.board) Place(placed.seat, placed.tokenId, placed.position);
    dice.Queue(0, {move.roll});
    TapDice(0);
    Advance(0.4);
    if (move.tappedToken) {
        ASSERT_TRUE(IsOffered(0, *move.tappedToken));
        TapToken(0, *move.tappedToken);
    }
    // Any new turn ends the wait, the user's own extra turn included; which seat got it is checked
    // at the end.
    ASSERT_TRUE(RunUntilNextTurn(15)) << "the turn never ended";
    // Captured tokens may still be walking home when the next turn begins.
    ASSERT_TRUE(RunUntilTokensRest());
    for (const Placement& expected : move.expected) {
        EXPECT_EQ(Pos(expected.seat, expected.tokenId), expected.position)
            << "seat " << expected.seat << " token " << expected.tokenId;
    }
    EXPECT_EQ(log.turns.back(), move.isPlayAgain ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveCasesTest, ::testing::ValuesIn(MoveCases()),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Borrows ReachUsersTurn for plain TEST_F tests. No parameter is set here, so GetParam must not be
// called.
class TokenTapTest : public MoveCasesTest {};

TEST_F(TokenTapTest, OnlyATapOnAnOfferedTokenOfTheUserMovesIt) {
    ReachUsersTurn();
    Place(0, 0, 10);
    Place(0, 1, 20);
    Place(1, 0, 30);
    dice.Queue(0, {DiceNumber::THREE});
    TapDice(0);
    Advance(0.4);
    ASSERT_TRUE(IsOffered(0, 0));
    ASSERT_TRUE(IsOffered(0, 1));
    EXPECT_FALSE(IsOffered(0, 2)) << "a yard token moves only with a six";
    // Neither an opponent's token nor the user's yard token is on offer, and the five seconds show
    // that neither tap starts a late move.
    TapToken(1, 0);
    TapToken(0, 2);
    Advance(5);
    EXPECT_EQ(Pos(0, 0), 10);
    EXPECT_EQ(Pos(0, 1), 20);
    EXPECT_EQ(Pos(0, 2), 0);
    EXPECT_EQ(Pos(1, 0), 30);
    EXPECT_EQ(log.turns.back(), 0) << "the user still has to choose";
    TapToken(0, 1);
    EXPECT_FALSE(IsOffered(0, 0)) << "after the first tap the other tokens are no longer offered";
    ASSERT_TRUE(RunUntilNextTurn());
    EXPECT_EQ(Pos(0, 1), 23);
    EXPECT_EQ(Pos(0, 0), 10);
}

TEST_F(TokenTapTest, TokensSharingASquareStandSideBySideAndCloseUpWhenOneLeaves) {
    ReachUsersTurn();
    Place(0, 0, 10);
    Place(0, 1, 7);
    // The three brings token 1 from 7 to 10 beside token 0; the two is kept for the user's next
    // turn, when token 0 leaves for 12.
    dice.Queue(0, {DiceNumber::THREE, DiceNumber::TWO});
    TapDice(0);
    Advance(0.4);
    TapToken(0, 1);
    ASSERT_TRUE(RunUntilNextTurn());
    Advance(0.5);
    platform::Node& first = Token(0, 0).GetNode();
    platform::Node& second = Token(0, 1).GetNode();
    EXPECT_GT(platform::Distance(first.WorldPosition(), second.WorldPosition()), 10.0);
    EXPECT_LT(first.Rect().scale.x, 1.0);
    EXPECT_NE(Token(0, 0).Getlayer(), Token(0, 1).Getlayer()) << "the nearer pawn of a pair is drawn in front";

    ASSERT_TRUE(RunUntilTurnOf(0));
    TapDice(0);
    Advance(0.4);
    TapToken(0, 0);
    ASSERT_TRUE(RunUntilNextTurn());
    Advance(0.5);
    EXPECT_EQ(Pos(0, 0), 12);
    EXPECT_NEAR(second.Rect().scale.x, 1.0, 1e-6) << "a token alone on its square is full size again";
    // The way points are numbered from zero, so position 10 is entry 9.
    const WayPoint& square = Seat(0).GetWayPoint()[9];
    // Way points are given in the board's frame, so the token's world position is converted before
    // the distance is taken.
    platform::Vec2 onBoard = PointInFrame(*manager->BoardFrame(), second.WorldPosition());
    EXPECT_LT(platform::Distance(onBoard, square.pos), 0.5) << "and stands in the middle of it";
}

}  // namespace

namespace {

TEST_F(TokenTapTest, TokenOnItsWayBackToTheYardIsNotCaughtAgain) {
    ReachUsersTurn();
    Place(2, 0, 6);
    Place(0, 0, 27);
    // Caught a moment ago, the token walks back over square 31 just as the user's roll sends a token there.
    Token(2, 0).OnGotKilled();
    // Position 6 of seat 2 is square 32; being caught takes it one step back at once, onto the
    // square that 27 + 4 reaches.
    ASSERT_EQ(Token(2, 0).GetGlobalPos(), 31);
    // The roll is handed in directly, because waiting for the dice would let the caught token walk
    // off square 31.
    Seat(0).OnDiceNumberFound(DiceNumber::FOUR);
    ASSERT_TRUE(RunUntilNextTurn());
    EXPECT_EQ(log.turns.back(), 1) << "catching nobody gives no extra turn";
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(2, 0), 0);
    EXPECT_EQ(Pos(0, 0), 31);
}

}  // namespace

namespace {

TEST_F(TokenTapTest, CapturingPawnIsDrawnAboveItsVictimsWhileItCelebrates) {
    ReachUsersTurn();
    Place(0, 0, 26);
    Place(2, 0, 4);
    dice.Queue(0, {DiceNumber::FOUR});
    TapDice(0);
    // Small steps stop the clock just as the victim sets off, while both pawns are still close
    // together.
    ASSERT_TRUE(RunUntil([&] { return Token(2, 0).IsReturningToYard(); }, 3));
    // Past the stack layout that follows every turn, which must not put the victim back on top.
    Advance(0.3);
    EXPECT_GT(Token(0, 0).Getlayer(), Token(2, 0).Getlayer());
    ASSERT_TRUE(RunUntilTokensRest());
    Advance(2.0);
    EXPECT_EQ(Token(0, 0).Getlayer(), Seat(0).GetWayPoint()[29].layer) << "back on its square's layer afterwards";
}

}  // namespace
