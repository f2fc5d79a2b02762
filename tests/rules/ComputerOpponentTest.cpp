/*
 * Checks the computer player in its three stages: sorting a seat's tokens into situations for a
 * roll, choosing a token from them, and learning from the moves a user makes. The lists from the
 * first stage feed both others, so most tests build a table, take its lists and pass them on.
 * Sorting is checked against hand-written cases and against a slow, plain version of the rule on
 * random tables. Choosing is checked with scripted draws, which fix the outcome and also reveal
 * which draws were asked for.
 */
#include "rules/ComputerOpponent.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "ScriptedRandomSource.h"
#include "TableBuilder.h"
#include "rules/SeededRandomSource.h"

namespace rules {
namespace {

using Lists = std::map<ActionStates, std::vector<int>>;

// Writes the list out as plain ids. A token that was counted several times appears that many times
// in a row.
std::vector<int> Spelled(const MovableTokensData& stats, ActionStates state) {
    std::vector<int> list;
    for (int tokenId : stats.List(state)) list.push_back(tokenId);
    return list;
}

// Goes through every situation, not just the expected ones: one that a case does not name must be
// empty, so a case has to name all that apply.
void ExpectLists(const MovableTokensData& stats, const Lists& expected, const std::string& name) {
    for (int index = 0; index < ACTION_STATE_COUNT; ++index) {
        const auto state = static_cast<ActionStates>(index);
        const auto found = expected.find(state);
        const std::vector<int> wanted = found == expected.end() ? std::vector<int>{} : found->second;
        EXPECT_EQ(Spelled(stats, state), wanted) << name << ", situation " << index;
        EXPECT_EQ(stats.Size(state), static_cast<int>(wanted.size())) << name << ", situation " << index;
    }
}

struct StatsCase {
    std::string name;
    std::vector<Placement> placements;
    int diceValue;
    Lists expected;
};

TEST(ComputerOpponentTest, TokensAreSortedIntoTheirSituationsForTheRoll) {
    using enum ActionStates;
    // An entry is seat, token and that seat's own position. Seat 2 on 39 is on ring square 26 + 39
    // - 52 = 13, three ahead of seat 0 on 10: a kill with a three and a chase with a two. Seat 1
    // on 46 is on 59 - 52 = 7, three behind. Tokens not placed stay in the yard.
    const StatsCase cases[] = {
        {"a six with every token in the yard can open any", {}, 6, {{Open, {0, 1, 2, 3}}, {Movables, {0, 1, 2, 3}}}},
        {"a three with every token in the yard can do nothing", {}, 3, {}},
        {"an unsafe opponent exactly the roll ahead can be killed",
         {{0, 0, 10}, {2, 0, 39}},
         3,
         {{Kill, {0}}, {Movables, {0}}}},
        {"within seven ahead but not the roll is a chase",
         {{0, 0, 10}, {2, 0, 39}},
         2,
         {{Chase, {0}}, {Movables, {0}}}},
        {"an opponent three behind is a danger",
         {{0, 0, 10}, {1, 0, 46}},
         1,
         {{InDangerOnNormalPos, {0}}, {Movables, {0}}}},
        {"on 51 with an opponent behind and the lane ahead",
         {{0, 0, 51}, {1, 0, 36}},
         2,
         {{InDangerOnWinningPos, {0}}, {WinningTokenToSafe, {0}}, {InDangerOnNormalPos, {0}}, {Movables, {0}}}},
        {"a safe destination on the track", {{0, 0, 5}}, 4, {{NormalTokenToSafe, {0}}, {Movables, {0}}}},
        {"exactly home from the lane passes; short of home only moves",
         {{0, 0, 54}, {0, 1, 52}},
         3,
         {{Pass, {0}}, {Movables, {0, 1}}}},
        {"opponents on a safe square, in their lane or yard count for nothing",
         {{0, 0, 10}, {1, 0, 1}, {2, 0, 53}},
         4,
         {{NormalTokenToSafe, {0}}, {Movables, {0}}}},
        {"every opposing token counts, so a stack of two is listed twice",
         {{0, 0, 10}, {2, 0, 39}, {2, 1, 39}},
         3,
         {{Kill, {0, 0}}, {Movables, {0}}}},
        {"distance runs round the ring even where the token turns into its lane",
         {{0, 0, 50}, {1, 0, 41}},
         4,
         {{Kill, {0}}, {NormalTokenToSafe, {0}}, {Movables, {0}}}},
        {"own tokens are never opponents", {{0, 0, 10}, {0, 1, 13}, {0, 2, 8}}, 3, {{Movables, {0, 1, 2}}}},
        {"an overshooting lane token and a home token cannot move", {{0, 0, 55}, {0, 1, 57}}, 3, {}},
    };
    for (const StatsCase& c : cases)
        ExpectLists(ComputerOpponent::GetTokenStats(MakeTable(4, c.placements), 0, c.diceValue), c.expected, c.name);
}

TEST(ComputerOpponentTest, TokenDistanceRunsForwardRoundTheRing) {
    const TableState table = MakeTable(4, {{0, 0, 10}, {1, 0, 46}, {3, 0, 20}, {0, 1, 53}});
    EXPECT_EQ(ComputerOpponent::GetTokenDistance(table, {1, 0}, {0, 0}), 3);  // global 7 to 10
    // Only forward steps count, so the same pair the other way round is 52 - 3 = 49 apart.
    EXPECT_EQ(ComputerOpponent::GetTokenDistance(table, {0, 0}, {1, 0}), 49);
    EXPECT_EQ(ComputerOpponent::GetTokenDistance(table, {3, 0}, {1, 0}), 0);   // both on global 7
    EXPECT_EQ(ComputerOpponent::GetTokenDistance(table, {0, 1}, {0, 0}), -1);  // the lane is off the ring
    EXPECT_EQ(ComputerOpponent::GetTokenDistance(table, {2, 0}, {0, 0}), -1);  // and so is the yard
}

// The situations exactly as the rule is told, token by token and opponent by opponent, as lists: the
// library keeps them as counts and works them out without branches, and must agree with this everywhere.
MovableTokensData::TokenIdList ReferenceList(const TableState& table, int seat, int diceValue, ActionStates wanted) {
    MovableTokensData::TokenIdList list;
    // Keeps only the entries of the wanted situation, so one walk over the rule serves for every
    // list. Tokens are visited in rising order, which makes the lists sorted by id.
    auto add = [&](ActionStates state, int tokenId) {
        if (state == wanted) list.push_back(tokenId);
    };
    for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
        const int position = table.TokenPosition(seat, tokenId);
        if (position == 0) {
            // A token in the yard takes part only with a six, and then only as one to open or
            // move; chases and dangers do not apply to it.
            if (diceValue == 6) {
                add(ActionStates::Open, tokenId);
                add(ActionStates::Movables, tokenId);
            }
            continue;
        }
        // In the lane only the distance home matters. From 54 a three gives 57, which is both a
        // move and a pass, while a four gives nothing. A token at home always overshoots, so it
        // drops out here too.
        if (position > 51) {
            if (position + diceValue <= 57) add(ActionStates::Movables, tokenId);
            if (position + diceValue == 57) add(ActionStates::Pass, tokenId);
            continue;
        }
        add(ActionStates::Movables, tokenId);
        if (Board::IsSafePosition(position + diceValue)) {
            // Among track positions only 51 is within six of home: 57 - 51 = 6, but 57 - 50 = 7.
            // Any safe destination counts, including squares in the lane.
            add(57 - position <= 6 ? ActionStates::WinningTokenToSafe : ActionStates::NormalTokenToSafe, tokenId);
        }
        for (int other = 0; other < Board::MAX_SEATS; ++other) {
            if (other == seat || !table.IsSeatPresent(other)) continue;
            for (int opponentId = 0; opponentId < Board::TOTAL_TOKENS; ++opponentId) {
                // Safe opponents are neither targets nor threats, and this covers those in the
                // lane or at home. Yard tokens are not safe by this test; they fall out below
                // because their distance is -1.
                if (Board::IsSafePosition(table.TokenPosition(other, opponentId))) continue;
                const int ahead = ComputerOpponent::GetTokenDistance(table, {seat, tokenId}, {other, opponentId});
                // An opponent exactly the roll ahead is a kill and not also a chase. One on the
                // same square, at distance 0, is neither.
                if (ahead > 0 && ahead == diceValue) {
                    add(ActionStates::Kill, tokenId);
                } else if (ahead > 0 && ahead <= 7) {
                    add(ActionStates::Chase, tokenId);
                }
                // The same distance with the two tokens swapped, so it counts from the opponent
                // forward to this token.
                const int behind = ComputerOpponent::GetTokenDistance(table, {other, opponentId}, {seat, tokenId});
                if (behind >= 1 && behind <= 7) {
                    add(ActionStates::InDangerOnNormalPos, tokenId);
                    // Listed in addition to the normal danger, not in its place.
                    if (57 - position <= 6) add(ActionStates::InDangerOnWinningPos, tokenId);
                }
            }
        }
    }
    return list;
}

TEST(ComputerOpponentTest, SituationsAgreeWithTheRuleAsToldOnRandomTables) {
    // The fixed seed gives the same tables on every run, so the round number in a failure message
    // is enough to find the case again.
    SeededRandomSource random(77);
    for (int round = 0; round < 20'000; ++round) {
        TableState table = TableState::ForPlayers(2 + random.NextBelow(3));
        for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
            if (!table.IsSeatPresent(seat)) continue;
            // Half the rounds crowd the track so that stacks and meetings turn up often, half leave most
            // tokens in the yard so that opponents mostly stand alone: the two are counted differently.
            const bool isCrowded = round % 2 == 0;
            for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
                const bool isInYard = !isCrowded && random.NextBelow(3) > 0;
                // The range 0 to 57 covers yard, track, lane and home. In the sparse rounds two
                // tokens in three are put in the yard before this draw is made.
                table.SetTokenPosition({seat, tokenId}, isInYard ? 0 : random.NextBelow(58));
            }
        }
        if (random.NextBelow(10) == 0) table.MarkSeatLeft(2);
        // Drawn from all four seats, whoever is at the table, so seats that are not playing come
        // up too; for them every list must be empty.
        const int seat = random.NextBelow(Board::MAX_SEATS);
        const int diceValue = 1 + random.NextBelow(6);
        const MovableTokensData stats = ComputerOpponent::GetTokenStats(table, seat, diceValue);
        for (int index = 0; index < ACTION_STATE_COUNT; ++index) {
            const auto state = static_cast<ActionStates>(index);
            const auto expected = table.IsSeatPlaying(seat) ? ReferenceList(table, seat, diceValue, state)
                                                            : MovableTokensData::TokenIdList{};
            ASSERT_EQ(stats.List(state), expected)
                << "round " << round << ", seat " << seat << ", dice " << diceValue << ", situation " << index;
        }
    }
}

// The default table with the counts of one situation replaced, so a case can set a single share
// and leave the rest as it was.
ActionParameters WithRow(ActionStates state, std::int32_t taken, std::int32_t seen) {
    ActionParameters parameters = ActionParameters::Default();
    parameters.actions[ActionStateIndex(state)] = {taken, seen};
    return parameters;
}

// The draws are handed out in order. The expected bounds are the upper limits with which they must
// be asked for, one for each draw.
struct ChoiceCase {
    std::string name;
    std::vector<Placement> placements;
    int diceValue;
    ActionParameters parameters;
    std::vector<int> draws;
    int expectedToken;
    std::vector<int> expectedBounds;
};

TEST(ComputerOpponentTest, TheChoiceTriesSituationsInOrderWithTheLearntShareThenTheFurthestToken) {
    using enum ActionStates;
    const ActionParameters defaults = ActionParameters::Default();
    // Token 0 on 5 reaches safe 9 with a four; token 1 on 20 does not.
    const std::vector<Placement> safeOrNot = {{0, 0, 5}, {0, 1, 20}};
    // Token 0 on 10 can kill on 13 with a three; token 1 on 21 (eight past 13, out of its danger) chases
    // the opponent five ahead on 26.
    const std::vector<Placement> killOrChase = {{0, 0, 10}, {0, 1, 21}, {2, 0, 39}, {1, 0, 13}};
    // A situation with tokens in it costs a draw below 100 and is taken if its share in percent is
    // at least that number; a second draw then picks an entry from its list. With a Kill share of
    // 0 in 10, a draw of 1 refuses, Chase at 7 in 10 accepts 70, and the last draw picks from one
    // entry: bounds 100, 100, 1. The 57 in 100 row needs whole-number arithmetic, because 0.57 *
    // 100 in doubles falls just below 57.
    const ChoiceCase cases[] = {
        {"a six with every token in the yard opens one at random", {}, 6, defaults, {99, 2}, 2, {100, 4}},
        {"with no situation but moving, the furthest token moves without a draw",
         {{0, 0, 12}, {0, 1, 30}},
         1,
         defaults,
         {},
         1,
         {}},
        {"a share of 5 in 10 takes a draw of 50", safeOrNot, 4, defaults, {50, 0}, 0, {100, 1}},
        {"and refuses 51, leaving the furthest token", safeOrNot, 4, defaults, {51}, 1, {100}},
        {"57 in 100 takes a draw of 57, counted exactly",
         safeOrNot,
         4,
         WithRow(NormalTokenToSafe, 57, 100),
         {57, 0},
         0,
         {100, 1}},
        {"a situation never seen is passed over without a draw",
         safeOrNot,
         4,
         WithRow(NormalTokenToSafe, 5, 0),
         {},
         1,
         {}},
        {"a kill comes before a chase", killOrChase, 3, defaults, {0, 0}, 0, {100, 1}},
        {"a refused kill falls through to the chase",
         killOrChase,
         3,
         WithRow(Kill, 0, 10),
         {1, 70, 0},
         1,
         {100, 100, 1}},
        {"a share of nothing still takes a draw of 0", killOrChase, 3, WithRow(Kill, 0, 10), {0, 0}, 0, {100, 1}},
    };
    for (const ChoiceCase& c : cases) {
        const TableState table = MakeTable(4, c.placements);
        const ComputerOpponent opponent(c.parameters);
        ScriptedRandomSource random(c.draws);
        const MovableTokensData stats = ComputerOpponent::GetTokenStats(table, 0, c.diceValue);
        EXPECT_EQ(opponent.GetBestTokenToMove(stats, table, 0, random), c.expectedToken) << c.name;
        // The bounds show the path through the situations: a draw too many or from a wrong list
        // fails here even if the right token came out.
        EXPECT_EQ(random.Bounds(), c.expectedBounds) << c.name;
        EXPECT_EQ(random.Remaining(), 0u) << c.name;
    }
}

TEST(ComputerOpponentTest, NothingToMoveGivesNoToken) {
    // With a three, 55 would overshoot to 58, 57 is already home and the yard needs a six, so
    // every list is empty and the result is -1.
    const TableState table = MakeTable(4, {{0, 0, 55}, {0, 1, 57}});
    const ComputerOpponent opponent;
    ScriptedRandomSource random({});
    EXPECT_EQ(opponent.GetBestTokenToMove(ComputerOpponent::GetTokenStats(table, 0, 3), table, 0, random), -1);
}

TEST(ComputerOpponentTest, AListedTokenIsPickedAsOftenAsItIsListed) {
    // Token 0 is listed twice under Kill (two opponents on 13), token 1 once (one opponent on 23).
    const TableState table = MakeTable(4, {{0, 0, 10}, {0, 1, 20}, {2, 0, 39}, {2, 1, 39}, {2, 2, 49}});
    const MovableTokensData stats = ComputerOpponent::GetTokenStats(table, 0, 3);
    ASSERT_EQ(Spelled(stats, ActionStates::Kill), (std::vector<int>{0, 0, 1}));
    const ComputerOpponent opponent;
    for (int index = 0; index < 3; ++index) {
        // The draw of 0 accepts the kill and the second picks the entry. Entries 0 and 1 are both
        // token 0, so it is chosen twice as often as token 1.
        ScriptedRandomSource random({0, index});
        EXPECT_EQ(opponent.GetBestTokenToMove(stats, table, 0, random), index < 2 ? 0 : 1) << "entry " << index;
    }
}

TEST(ComputerOpponentTest, LearningCountsTheMovedTokensEntriesAndEverySituationOnOffer) {
    // Token 0 can kill two stacked opponents and token 1 chases one; the user moves token 0.
    const TableState table = MakeTable(4, {{0, 0, 10}, {0, 1, 20}, {2, 0, 39}, {2, 1, 39}, {2, 2, 51}});
    const MovableTokensData stats = ComputerOpponent::GetTokenStats(table, 0, 3);
    ComputerOpponent opponent;
    // A copy, so that the learning below cannot change it.
    const ActionParameters before = opponent.GetActionParameters();
    opponent.LearnPlayerAction(stats, 0);
    const ActionParameters& after = opponent.GetActionParameters();
    for (int index = 0; index < ACTION_STATE_COUNT; ++index) {
        const auto state = static_cast<ActionStates>(index);
        // Taken grows by the moved token's entries: token 0 stands twice under Kill, so Kill gains
        // 2. Seen grows by one for a situation on offer, however many entries it has.
        const int takenGrowth = state == ActionStates::Kill ? 2 : state == ActionStates::Movables ? 1 : 0;
        const int seenGrowth = stats.IsEmpty(state) ? 0 : 1;
        EXPECT_EQ(after.Taken(state), before.Taken(state) + takenGrowth) << "situation " << index;
        EXPECT_EQ(after.Seen(state), before.Seen(state) + seenGrowth) << "situation " << index;
    }
    EXPECT_FALSE(stats.IsEmpty(ActionStates::Chase)) << "the chase was on offer and counts as seen";

    opponent.LearnPlayerAction(stats, -1);
    EXPECT_EQ(opponent.GetActionParameters(), after) << "a move of no token teaches nothing";
}

TEST(ComputerOpponentTest, ALearntDislikeChangesTheChoice) {
    // The user keeps declining a kill: after enough of it the opponent declines most kills too.
    const TableState table = MakeTable(4, {{0, 0, 10}, {0, 1, 30}, {2, 0, 39}});
    const MovableTokensData stats = ComputerOpponent::GetTokenStats(table, 0, 3);
    ComputerOpponent opponent;
    // Token 1 has no part in the kill, so each move adds one to its seen count and nothing to its
    // taken count: 10 + 990 = 1000 seen, 10 taken.
    for (int move = 0; move < 990; ++move) opponent.LearnPlayerAction(stats, 1);
    EXPECT_EQ(opponent.GetActionParameters().Taken(ActionStates::Kill), 10);
    EXPECT_EQ(opponent.GetActionParameters().Seen(ActionStates::Kill), 1000);
    SeededRandomSource random(3);
    int kills = 0;
    // A refused kill leaves only the furthest token, which is token 1 on 30, so a result of 0
    // always means that the kill was taken.
    for (int choice = 0; choice < 10'000; ++choice) kills += opponent.GetBestTokenToMove(stats, table, 0, random) == 0;
    // The kill is now taken for draws 0 and 1 of 100 (10 / 1000 * 100 = 1 >= r): 2 in 100.
    EXPECT_NEAR(kills / 10'000.0, 0.02, 0.01);
}

}  // namespace
}  // namespace rules
