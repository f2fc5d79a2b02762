/*
 * Runs a match of one user and computer seats on the virtual clock and checks who gets the turn,
 * when a roll counts and what the dice shows meanwhile. The tests wait for a seat's turn, queue
 * faces for the user's dice, tap it and advance the clock, then read the log. A roll is logged
 * after its animation frames and the turn moves on after a further delay, so the length of each
 * wait decides what a test sees.
 */
#include "MatchFixture.h"

#include "core/GameConstant.h"

#include <string>
#include <vector>

namespace {

class TurnCycleTest : public MatchFixture {
protected:
    // The time of every turn start and roll, for the timers between them.
    struct Timed {
        double at;
        int seat;
    };
    // Advances in 10 ms steps and stamps the entries a step brought with the time at its end, so a
    // time is late by about one step at most. Entries logged before the call get no time.
    void RecordTimes(double seconds) {
        std::size_t turns = log.turns.size();
        std::size_t rolls = log.rolls.size();
        for (double waited = 0; waited < seconds; waited += 0.01) {
            Advance(0.01);
            for (; turns < log.turns.size(); ++turns) turnTimes.push_back({Now(), log.turns[turns]});
            for (; rolls < log.rolls.size(); ++rolls) rollTimes.push_back({Now(), log.rolls[rolls].seat});
        }
    }
    std::vector<Timed> turnTimes;
    std::vector<Timed> rollTimes;
};

TEST_F(TurnCycleTest, FirstTurnGoesToTheSeatAfterTheUserHalfASecondAfterSeating) {
    Start(4, BoardColors::RED);
    Advance(GameConstant::TURN_SWITCH_DELAY_OFFLINE - 0.05);
    EXPECT_TRUE(log.turns.empty());
    Advance(0.1);
    ASSERT_EQ(log.turns, std::vector<int>{1});
    EXPECT_EQ(manager->GetCurrentPlayer(), &Seat(1));
    EXPECT_TRUE(Dice(1).GetNode().IsActiveInHierarchy());
    EXPECT_TRUE(Dice(1).IsDiceRollAvailable());
    EXPECT_FALSE(Dice(0).GetNode().IsActiveInHierarchy()) << "only the seat on turn shows its dice";
    EXPECT_TRUE(Seat(1).GetNode().Find("TurnGlowEffect")->IsActiveSelf());
    EXPECT_TRUE(Seat(1).GetPlayerUI()->Find("Arrow")->IsActiveSelf());
    EXPECT_FALSE(Seat(0).GetNode().Find("TurnGlowEffect")->IsActiveSelf());
}

TEST_F(TurnCycleTest, ComputerRollsAfterOneToTwoSecondsAndAFruitlessRollPassesTheTurnHalfASecondLater) {
    Start(4, BoardColors::RED);
    RecordTimes(8.0);
    ASSERT_GE(rollTimes.size(), 3u);
    // Every computer roll is shown through its eight frames before it counts.
    double frames = 8 * GameConstant::DICE_ANIMATION_DELAY;
    // The user does not tap, so the turns run 1, 2, 3, 0 and the rolls stop after seat 3: i takes
    // 0, 1 and 2. The last turn has no successor to measure against.
    for (std::size_t i = 0; i + 1 < turnTimes.size() && i < rollTimes.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i));
        EXPECT_EQ(rollTimes[i].seat, turnTimes[i].seat);
        // A roll is logged after its frames, so they are taken off to leave the wait before the
        // dice started. The margins absorb the 10 ms steps.
        double thinking = rollTimes[i].at - turnTimes[i].at - frames;
        EXPECT_GE(thinking, 1.0 - 0.02);
        EXPECT_LE(thinking, 2.0 + 0.06);
        EXPECT_NEAR(turnTimes[i + 1].at - rollTimes[i].at, GameConstant::TURN_SWITCH_DELAY_OFFLINE, 0.04);
        EXPECT_EQ(turnTimes[i + 1].seat, (turnTimes[i].seat + 1) % 4)
            << "seats 1, 2, 3 follow each other, then the user";
    }
}

TEST_F(TurnCycleTest, UsersTurnWaitsForHisTapWithTheDiceGlowOn) {
    Start(4, BoardColors::RED);
    ASSERT_TRUE(RunUntilTurnOf(0));
    Advance(60);
    EXPECT_TRUE(log.rolls.size() == 3u) << "nobody rolled for the user";
    EXPECT_EQ(log.turns.back(), 0);
    EXPECT_TRUE(Dice(0).IsDiceRollAvailable());
    EXPECT_TRUE(Ui().DiceGlowEffect()->IsActiveSelf());
    dice.Queue(0, {DiceNumber::FOUR});
    TapDice(0);
    EXPECT_FALSE(Ui().DiceGlowEffect()->IsActiveSelf());
    TapDice(0);
    // Enough for the tapped roll to count but not for another: seat 1 gets the turn half a second
    // after it and then thinks for at least a second.
    Advance(1.0);
    EXPECT_EQ(log.rolls.size(), 4u) << "a second tap during the roll is dropped";
    EXPECT_EQ(PictureOf(&Dice(0).GetNode()), "Dices/REDDice/4");
}

// A computer's roll comes through the script; one asked for while the seat's dice still rolls is dropped,
// and must take no face from the seat's dice: a face drawn and never shown would be lost to the seat, and
// its six counter would move without a six on show.
TEST_F(TurnCycleTest, RollAskedForWhileAnotherShowsDrawsNothing) {
    Start(4, BoardColors::RED);
    ASSERT_TRUE(RunUntilTurnOf(0));
    // TWO shows whether the dropped request drew: it would then be gone before the user's second
    // turn, and the pips would not read 4, 2.
    dice.Queue(0, {DiceNumber::FOUR, DiceNumber::TWO});
    TapDice(0);
    ASSERT_TRUE(Dice(0).IsDiceAnimationRunning());
    Dice(0).OnClickOnDice(true, false, DiceNumber::ONE);
    ASSERT_TRUE(RunUntilNextTurn());
    ASSERT_TRUE(RunUntilTurnOf(0));
    TapDice(0);
    ASSERT_TRUE(RunUntilNextTurn());
    std::vector<int> usersPips;
    for (const TurnLog::Roll& roll : log.rolls) {
        // ToNumber counts faces from 0, so FOUR gives 3 and one is added to get its pips.
        if (roll.seat == 0) usersPips.push_back(ToNumber(roll.value) + 1);
    }
    EXPECT_EQ(usersPips, (std::vector<int>{4, 2}));
}

TEST_F(TurnCycleTest, DiceRollsThroughItsFramesThenShowsTheFace) {
    Start(2, BoardColors::GREEN);
    ASSERT_TRUE(RunUntilTurnOf(0));
    dice.Queue(0, {DiceNumber::FIVE});
    TapDice(0);
    std::vector<std::string> shown;
    // Keeps a picture only when it differs from the last, so eight frames and the face make nine
    // entries. Reading before advancing catches the frame set by the tap itself.
    for (int step = 0; step < 40; ++step) {
        std::string picture = PictureOf(&Dice(0).GetNode());
        if (shown.empty() || shown.back() != picture) shown.push_back(picture);
        Advance(0.01);
    }
    ASSERT_EQ(shown.size(), 9u);
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_EQ(shown[frame], "Dices/GREENDiceAnimation/0" + std::to_string(frame));
    EXPECT_EQ(shown.back(), "Dices/GREENDice/5");
}

TEST_F(TurnCycleTest, RollStillShowingWhenTheMatchEndsComesToNothing) {
    Start(4, BoardColors::BLUE);
    ASSERT_TRUE(RunUntilTurnOf(0));
    std::size_t rolls = log.rolls.size();
    std::size_t turns = log.turns.size();
    dice.Queue(0, {DiceNumber::SIX});
    TapDice(0);
    manager->StopGame();
    // Outlasts the frames, the turn switch and a computer's two seconds of thinking, so a late
    // roll or turn would be in the log.
    Advance(5);
    EXPECT_EQ(log.rolls.size(), rolls);
    EXPECT_EQ(log.turns.size(), turns);
    EXPECT_FALSE(Dice(0).GetNode().IsActiveSelf()) << "no dice stays on show behind the results";
    EXPECT_EQ(Pos(0, 0), 0);
}

// The next match's scene comes while the stopped one, and the roll it was showing, are still there (for a
// second), as they are between the matches of a simulation.
TEST_F(TurnCycleTest, MatchStoppedMidRollLeavesTheNextMatchUntouched) {
    Start(4, BoardColors::BLUE);
    ASSERT_TRUE(RunUntilTurnOf(0));
    dice.Queue(0, {DiceNumber::SIX});
    TapDice(0);
    manager->StopGame();
    TurnLog next;
    manager = environment->StartPracticeMatch(4, BoardColors::BLUE);
    ASSERT_NE(manager, nullptr);
    // Set before the clock moves again: the first turn comes only after the switch delay, so the
    // new log misses nothing.
    manager->SetObserver(&next);
    manager->SetDiceSource(&dice);
    ASSERT_TRUE(RunUntil([&] { return next.turns.size() == 4; }, 20)) << "the computers' turns come round to the user";
    Advance(5);
    EXPECT_EQ(next.turns, (std::vector<int>{1, 2, 3, 0})) << "one turn at a time, from the seat after the user";
    ASSERT_EQ(next.rolls.size(), 3u) << "the old match's roll is not one of the new match's";
    for (std::size_t i = 0; i < next.rolls.size(); ++i) {
        EXPECT_EQ(next.rolls[i].seat, next.turns[i]);
        // ONE is what a seat with nothing queued rolls here; the old match's roll was a SIX.
        EXPECT_EQ(next.rolls[i].value, DiceNumber::ONE);
    }
    EXPECT_EQ(Pos(0, 0), 0);
}

}  // namespace
