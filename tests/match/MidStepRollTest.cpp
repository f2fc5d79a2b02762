#include "MatchFixture.h"

#include <string>
#include <vector>

namespace {

// A roll whose result lands while a token of the same seat still moves: the offer waits until the seat's
// tokens have stopped, then the tokens are offered (or the forced move happens). Offering nothing and
// completing no turn would stall the match for good.
struct MidStepCase {
    const char* name;
    DiceNumber roll;
    int expectedPosition;
    int expectedNextSeat;
};

class MidStepRollTest : public MatchFixture, public ::testing::WithParamInterface<MidStepCase> {};

TEST_P(MidStepRollTest, OfferWaitsUntilTheSeatsTokensHaveStopped) {
    const MidStepCase& roll = GetParam();
    Start(4, BoardColors::YELLOW);
    ASSERT_TRUE(RunUntilTurnOf(0));
    Place(0, 0, 40);
    dice.Queue(0, {roll.roll});
    TapDice(0);
    // Captured just now: the token walks back from square 40 through the roll, a good second long.
    Token(0, 0).OnGotKilled();
    Advance(0.3);
    ASSERT_FALSE(log.rolls.empty());
    EXPECT_EQ(log.rolls.back().seat, 0);
    EXPECT_TRUE(log.rolls.back().isTokenMoving) << "the roll must land mid-step for this case";
    for (int tokenId = 0; tokenId < 4; ++tokenId)
        EXPECT_FALSE(IsOffered(0, tokenId)) << "nothing is offered while a token walks";
    ASSERT_TRUE(RunUntilNextTurn(10)) << "the match stalled";
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(0, 0), roll.expectedPosition);
    EXPECT_EQ(log.turns.back(), roll.expectedNextSeat);
}

INSTANTIATE_TEST_SUITE_P(Rolls, MidStepRollTest,
                         ::testing::Values(MidStepCase{"SixOpensTheReturnedToken", DiceNumber::SIX, 1, 0},
                                           MidStepCase{"ThreeMovesNothingAndPassesTheTurn", DiceNumber::THREE, 0, 1}),
                         [](const ::testing::TestParamInfo<MidStepCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
