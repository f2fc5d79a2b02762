/*
 * Checks what a dice roll does to a token: whether the move is legal, which positions it passes,
 * whom it captures and whether the seat rolls again. One table of cases feeds two parameterised
 * tests. The first reads the plan computed from an untouched table, the second carries out the
 * same move and compares the token positions before and after. The remaining tests cover the
 * choice offered to a player, seats that are out of play, the path alone, and the state of a
 * square after a capture. Positions count from the token's own seat: 0 is the yard, 1 the start
 * square and 57 home.
 */
#include "rules/MoveRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableBuilder.h"

namespace rules {
namespace {

using ::testing::ElementsAreArray;

// One row of the move table, shared by both parameterised tests. The rows use designated
// initialisers, which C++ accepts only in declaration order, so moving a field here means
// reordering the rows that name it.
struct MoveCase {
    std::string name{};
    int numberOfPlayers = 4;
    // Each entry reads seat, token id, position. Tokens that are not listed stay in the yard,
    // which is why the opening cases can leave this empty.
    std::vector<Placement> placements{};
    std::vector<int> leftSeats{};
    TokenRef mover{};
    int diceValue = 0;
    // A row that omits this expects a legal move. A row that sets it needs no outcome fields,
    // since neither test reads them after a refusal.
    MoveError error = MoveError::None;
    // Expected only when the move is legal.
    int toPos = 0;
    // Leaves out the square the token starts from and includes the one it lands on: 54 with a roll
    // of 3 gives 55, 56, 57.
    std::vector<int> path{};
    // Pairs the token with the position it stood on, counted from its own seat. Seat 2's token hit
    // by seat 0 on 30 is therefore recorded at 4, not at 30.
    std::vector<CapturedToken> captured{};
    // Tokens that remain on the landing square beside the mover, whether its own or, on a safe
    // square, an opponent's.
    std::vector<TokenRef> sharing{};
    // Home lane and home positions count as safe as well, not just the marked squares of the
    // shared track.
    bool isSafeLanding = false;
    bool isTokenPass = false;
    bool isSeatFinished = false;
    // In these rows a six, a capture or a token reaching home earns another roll, except when that
    // token completes its seat: the last token home on a 2 expects false.
    bool isPlayAgain = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as MoveCase.
void PrintTo(const MoveCase& moveCase, std::ostream* out) { *out << moveCase.name; }

// Carries nothing but the parameter. Both TEST_P bodies run for each row, so a new row is checked
// as a plan and as an applied move.
class MoveCaseTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCaseTest, PlanSaysWhatTheMoveDoes) {
    const MoveCase& c = GetParam();
    const TableState table = MakeTable(c.numberOfPlayers, c.placements, c.leftSeats);
    const MoveResult result = MoveRules::PlanMove(table, c.mover, c.diceValue);
    // Stops here on a mismatch, because the outcome has no meaning unless both sides agree on
    // whether the move is legal.
    ASSERT_EQ(result.error, c.error) << DescribeMoveError(result.error);
    if (!result.IsOk()) return;
    const MoveOutcome& outcome = result.outcome;
    EXPECT_EQ(outcome.fromPos, table.TokenPosition(c.mover));
    EXPECT_EQ(outcome.toPos, c.toPos);
    // ElementsAreArray compares order too, so the rows must list captured and sharing tokens in
    // the order the plan reports them.
    EXPECT_THAT(outcome.path, ElementsAreArray(c.path));
    EXPECT_THAT(outcome.captured, ElementsAreArray(c.captured));
    EXPECT_THAT(outcome.sharingSquare, ElementsAreArray(c.sharing));
    // The expectation goes through the mover's seat, as the same own position is a different
    // shared square for each seat: 20 is global 7 for seat 3 but 20 for seat 0.
    EXPECT_EQ(outcome.landingGlobalPos, Board::GlobalPosition(c.mover.seat, c.toPos));
    EXPECT_EQ(outcome.isSafeLanding, c.isSafeLanding);
    EXPECT_EQ(outcome.IsKilledAnyToken(), !c.captured.empty());
    EXPECT_EQ(outcome.isTokenPass, c.isTokenPass);
    EXPECT_EQ(outcome.isSeatFinished, c.isSeatFinished);
    EXPECT_EQ(outcome.isPlayAgain, c.isPlayAgain);
}

TEST_P(MoveCaseTest, ApplyChangesExactlyTheMoverAndTheCapturedOrNothing) {
    const MoveCase& c = GetParam();
    TableState table = MakeTable(c.numberOfPlayers, c.placements, c.leftSeats);
    // Taken before the move. For a refused move this snapshot stays as it is and becomes the
    // expectation that nothing changed.
    TablePositions expected = PositionsOf(table);
    const MoveResult result = MoveRules::ApplyMove(table, c.mover, c.diceValue);
    // Must come before the indexing below: some rows use seat -1 or token 4, and those may not be
    // used as subscripts.
    ASSERT_EQ(result.error, c.error);
    if (result.IsOk()) {
        expected[c.mover.seat][c.mover.tokenId] = c.toPos;
        for (const CapturedToken& captured : c.captured)
            expected[captured.token.seat][captured.token.tokenId] = Board::YARD_POS;
    }
    EXPECT_EQ(PositionsOf(table), expected);
    EXPECT_EQ(table.HasSeatFinished(c.mover.seat),
              result.IsOk() ? c.isSeatFinished : table.HasSeatFinished(c.mover.seat));
}

// Captures between seats depend on their offsets along the 52-square track. Seat 3 starts 39
// squares on, so its position 20 is 39 + 20 = 59, which wraps to 7 and meets seat 0 on 7. Likewise
// seat 2 on 26 and seat 1 on 39 are both square 52, the last before the wrap. The lambda at the
// end turns the row name into the test name, so names must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveCaseTest,
    ::testing::Values(
        MoveCase{.name = "SixOpensAYardTokenOntoItsStartSquareAndPlaysAgain",
                 .mover = {0, 0},
                 .diceValue = 6,
                 .toPos = 1,
                 .path = {1},
                 .isSafeLanding = true,
                 .isPlayAgain = true},
        MoveCase{.name = "OpeningBesideAnOpponentOnTheStartSquareCapturesNobody",
                 .placements = {{3, 1, 14}},
                 .mover = {0, 0},
                 .diceValue = 6,
                 .toPos = 1,
                 .path = {1},
                 .sharing = {{3, 1}},
                 .isSafeLanding = true,
                 .isPlayAgain = true},
        MoveCase{.name = "WithoutASixAYardTokenCannotMove",
                 .mover = {0, 0},
                 .diceValue = 5,
                 .error = MoveError::TokenCannotMove},
        MoveCase{.name = "ExactRollBringsATokenHomeAndPlaysAgain",
                 .placements = {{0, 0, 54}},
                 .mover = {0, 0},
                 .diceValue = 3,
                 .toPos = 57,
                 .path = {55, 56, 57},
                 .isSafeLanding = true,
                 .isTokenPass = true,
                 .isPlayAgain = true},
        MoveCase{.name = "OvershootingHomeCannotMove",
                 .placements = {{0, 0, 54}},
                 .mover = {0, 0},
                 .diceValue = 4,
                 .error = MoveError::TokenCannotMove},
        MoveCase{.name = "SixInTheLaneWouldOvershoot",
                 .placements = {{0, 0, 53}},
                 .mover = {0, 0},
                 .diceValue = 6,
                 .error = MoveError::TokenCannotMove},
        MoveCase{.name = "HomeTokenNeverMovesAgain",
                 .placements = {{0, 0, 57}},
                 .mover = {0, 0},
                 .diceValue = 1,
                 .error = MoveError::TokenCannotMove},
        MoveCase{.name = "SixFromFiftyOneWalksTheWholeLaneHome",
                 .placements = {{1, 2, 51}},
                 .mover = {1, 2},
                 .diceValue = 6,
                 .toPos = 57,
                 .path = {52, 53, 54, 55, 56, 57},
                 .isSafeLanding = true,
                 .isTokenPass = true,
                 .isPlayAgain = true},
        MoveCase{.name = "SixIntoTheLanePlaysAgainForTheSixAlone",
                 .placements = {{0, 0, 48}},
                 .mover = {0, 0},
                 .diceValue = 6,
                 .toPos = 54,
                 .path = {49, 50, 51, 52, 53, 54},
                 .isSafeLanding = true,
                 .isPlayAgain = true},
        MoveCase{.name = "CaptureOnAnUnsafeSquareSendsEveryOpposingTokenThereToTheYard",
                 .placements = {{0, 0, 25}, {2, 0, 4}, {2, 1, 4}},
                 .mover = {0, 0},
                 .diceValue = 5,
                 .toPos = 30,
                 .path = {26, 27, 28, 29, 30},
                 .captured = {{{2, 0}, 4}, {{2, 1}, 4}},
                 .isPlayAgain = true},
        MoveCase{.name = "SafeSquareLetsSeveralColoursStandTogether",
                 .placements = {{0, 0, 5}, {1, 0, 48}, {2, 0, 35}},
                 .mover = {0, 0},
                 .diceValue = 4,
                 .toPos = 9,
                 .path = {6, 7, 8, 9},
                 .sharing = {{1, 0}, {2, 0}},
                 .isSafeLanding = true},
        MoveCase{.name = "OffsetThirtyNineAtTwentyIsCapturedOnGlobalSeven",
                 .placements = {{0, 0, 3}, {3, 0, 20}},
                 .mover = {0, 0},
                 .diceValue = 4,
                 .toPos = 7,
                 .path = {4, 5, 6, 7},
                 .captured = {{{3, 0}, 20}},
                 .isPlayAgain = true},
        MoveCase{.name = "OffsetThirtyNineCapturesOffsetZeroOnGlobalSeven",
                 .placements = {{0, 0, 7}, {3, 0, 16}},
                 .mover = {3, 0},
                 .diceValue = 4,
                 .toPos = 20,
                 .path = {17, 18, 19, 20},
                 .captured = {{{0, 0}, 7}},
                 .isPlayAgain = true},
        MoveCase{.name = "GlobalOneIsSafeForOffsetThirtyNineToo",
                 .placements = {{0, 0, 1}, {3, 0, 10}},
                 .mover = {3, 0},
                 .diceValue = 4,
                 .toPos = 14,
                 .path = {11, 12, 13, 14},
                 .sharing = {{0, 0}},
                 .isSafeLanding = true},
        MoveCase{.name = "CaptureOnSquareFiftyTwoAcrossTheWrap",
                 .placements = {{1, 0, 39}, {2, 0, 24}},
                 .mover = {2, 0},
                 .diceValue = 2,
                 .toPos = 26,
                 .path = {25, 26},
                 .captured = {{{1, 0}, 39}},
                 .isPlayAgain = true},
        MoveCase{.name = "OwnTokensStackOnAnUnsafeSquare",
                 .placements = {{0, 0, 16}, {0, 1, 13}},
                 .mover = {0, 1},
                 .diceValue = 3,
                 .toPos = 16,
                 .path = {14, 15, 16},
                 .sharing = {{0, 0}}},
        MoveCase{.name = "OwnTokensStackInTheHomeLane",
                 .placements = {{0, 0, 53}, {0, 1, 50}},
                 .mover = {0, 1},
                 .diceValue = 3,
                 .toPos = 53,
                 .path = {51, 52, 53},
                 .sharing = {{0, 0}},
                 .isSafeLanding = true},
        MoveCase{.name = "LastTokenHomeFinishesTheSeatWithoutAnotherTurn",
                 .placements = {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 55}},
                 .mover = {0, 3},
                 .diceValue = 2,
                 .toPos = 57,
                 .path = {56, 57},
                 .sharing = {{0, 0}, {0, 1}, {0, 2}},
                 .isSafeLanding = true,
                 .isTokenPass = true,
                 .isSeatFinished = true},
        MoveCase{.name = "ASeatThatLeftCannotMove",
                 .leftSeats = {1},
                 .mover = {1, 0},
                 .diceValue = 6,
                 .error = MoveError::SeatNotPlaying},
        MoveCase{.name = "AFinishedSeatCannotMove",
                 .placements = {{2, 0, 57}, {2, 1, 57}, {2, 2, 57}, {2, 3, 57}},
                 .mover = {2, 0},
                 .diceValue = 1,
                 .error = MoveError::SeatNotPlaying},
        MoveCase{.name = "AnEmptySeatIsRefused",
                 .numberOfPlayers = 2,
                 .mover = {1, 0},
                 .diceValue = 6,
                 .error = MoveError::InvalidSeat},
        MoveCase{.name = "ANegativeSeatIsRefused", .mover = {-1, 0}, .diceValue = 6, .error = MoveError::InvalidSeat},
        MoveCase{
            .name = "ATokenIdBeyondThreeIsRefused", .mover = {0, 4}, .diceValue = 6, .error = MoveError::InvalidToken},
        MoveCase{.name = "ADiceValueOfSevenIsRefused",
                 .mover = {0, 0},
                 .diceValue = 7,
                 .error = MoveError::InvalidDiceValue},
        MoveCase{.name = "ADiceValueOfZeroIsRefused",
                 .placements = {{0, 0, 10}},
                 .mover = {0, 0},
                 .diceValue = 0,
                 .error = MoveError::InvalidDiceValue}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// Filled in by position rather than by field name, so the order of the fields is part of each row.
struct OfferCase {
    std::string name;
    std::vector<Placement> placements;
    int seat = 0;
    int diceValue = 0;
    // Compared as a whole vector, so ids must be listed in ascending order, as the legal moves are
    // expected to come.
    std::vector<int> movableTokens;
    // The token that moves without asking, or -1 if there is none. It is set when the movable
    // tokens all stand on one position, and is then the lowest id: tokens 1 and 3 both on 20 give
    // 1. A six with one token on 10 and three in the yard gives -1, since the positions differ.
    int defaultToken = -1;
};

TEST(MoveRulesTest, LegalMovesAndTheForcedMoveFollowTheOffer) {
    const OfferCase cases[] = {
        {"a six with every token in the yard offers all four; token 0 moves by itself", {}, 0, 6, {0, 1, 2, 3}, 0},
        {"a three with every token in the yard offers nothing", {}, 0, 3, {}, -1},
        {"one token out and a six: the yard and the track differ, so the player chooses",
         {{0, 2, 10}},
         0,
         6,
         {0, 1, 2, 3},
         -1},
        {"one token out and a four: that token moves by itself", {{0, 2, 10}}, 0, 4, {2}, 2},
        {"two tokens on different squares: the player chooses", {{0, 0, 10}, {0, 3, 20}}, 0, 2, {0, 3}, -1},
        {"a stack on one square moves its lowest id by itself", {{0, 1, 20}, {0, 3, 20}}, 0, 2, {1, 3}, 1},
        {"a six with the only token left at 53 offers nothing",
         {{0, 0, 57}, {0, 1, 57}, {0, 2, 57}, {0, 3, 53}},
         0,
         6,
         {},
         -1},
        {"lane tokens move only within reach of home", {{1, 0, 52}, {1, 1, 55}, {1, 2, 57}}, 1, 3, {0}, 0},
    };
    for (const OfferCase& c : cases) {
        const TableState table = MakeTable(4, c.placements);
        std::vector<int> movable;
        for (const LegalMove& move : MoveRules::LegalMoves(table, c.seat, c.diceValue)) {
            movable.push_back(move.tokenId);
            EXPECT_EQ(move.fromPos, table.TokenPosition(c.seat, move.tokenId)) << c.name;
            EXPECT_EQ(move.toPos, Board::Destination(move.fromPos, c.diceValue)) << c.name;
        }
        EXPECT_EQ(movable, c.movableTokens) << c.name;
        EXPECT_EQ(MoveRules::DefaultTokenToMove(table, c.seat, c.diceValue), c.defaultToken) << c.name;
    }
}

TEST(MoveRulesTest, SeatsOutOfPlayHaveNoLegalMoves) {
    // Seat 1 has left and seat 2 has all four tokens home, while seat 0 is in normal play, so the
    // last check can be empty only because of the dice value.
    TableState table = MakeTable(4, {{2, 0, 57}, {2, 1, 57}, {2, 2, 57}, {2, 3, 57}}, {1});
    EXPECT_TRUE(MoveRules::LegalMoves(table, 1, 6).empty()) << "left";
    EXPECT_TRUE(MoveRules::LegalMoves(table, 2, 6).empty()) << "finished";
    // A two-player table seats 0 and 2, which leaves seat 1 vacant.
    EXPECT_TRUE(MoveRules::LegalMoves(MakeTable(2, {}), 1, 6).empty()) << "empty seat";
    EXPECT_TRUE(MoveRules::LegalMoves(table, 0, 9).empty()) << "no such dice value";
}

TEST(MoveRulesTest, PathListsEveryPositionStoodOnInOrder) {
    // Leaving the yard costs the whole six and ends on the start square, so the path has one
    // entry, not six.
    EXPECT_THAT(MoveRules::Path(0, 6), ElementsAreArray({1}));
    EXPECT_THAT(MoveRules::Path(10, 1), ElementsAreArray({11}));
    // Own positions run straight on from 51 into the home lane and do not wrap there as the shared
    // track does.
    EXPECT_THAT(MoveRules::Path(49, 5), ElementsAreArray({50, 51, 52, 53, 54}));
    EXPECT_TRUE(MoveRules::Path(0, 5).empty());
    // 54 + 4 is 58, one past home, so there is no partial path either.
    EXPECT_TRUE(MoveRules::Path(54, 4).empty());
}

TEST(MoveRulesTest, ACapturedTokenLeavesTheSquareToTheCapturer) {
    // Seat 2 starts 26 squares on, so its position 4 is global 30, exactly where seat 0 lands from
    // 25 with a 5.
    TableState table = MakeTable(2, {{0, 0, 25}, {2, 0, 4}});
    ASSERT_TRUE(MoveRules::ApplyMove(table, {0, 0}, 5).IsOk());
    // The element type is spelled out because it cannot be deduced from nested braces.
    EXPECT_THAT(table.TokensAtGlobalPosition(30), ElementsAreArray<TokenRef>({{0, 0}}));
    EXPECT_TRUE(table.AreAllTokensInYard(2));
}

}  // namespace
}  // namespace rules
