/*
 * Plays practice matches in which seat 1 is run by the computer and checks which token it moves
 * and what the shared table of action counts holds afterwards. Each test seats a board, prepares
 * rolls per seat, runs the virtual clock until a turn begins and then reads positions or the
 * table. The table lives in AIManager while the game runs and under the AI_Data preference between
 * runs, so the storage tests compare both places.
 */
#include "MatchFixture.h"

#include "core/PlayerPrefsData.h"
#include "match/AIManager.h"
#include "match/TokenChoiceSource.h"
#include "platform/Json.h"
#include "rules/ActionParameters.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using rules::ActionParameters;
using rules::ActionStates;

// Gives an empty list both when the stored text does not parse and when it has no "actions"
// member, so a comparison with a filled table fails instead of crashing.
std::vector<std::int64_t> StoredActions() {
    platform::JsonResult parsed = platform::ParseJson(PlayerPrefsData::GetString(PrefsKey::AI_Data));
    std::vector<std::int64_t> values;
    const platform::Json* actions = parsed.ok() ? platform::FindMember(parsed.value, "actions") : nullptr;
    if (!actions) return values;
    for (const platform::Json& value : *actions) values.push_back(value.get<std::int64_t>());
    return values;
}

// The result is kept in a local so that begin and end belong to the same container; the vector can
// then be compared directly with StoredActions.
std::vector<std::int64_t> Flattened(const ActionParameters& parameters) {
    auto stored = parameters.ToStoredActions();
    return {stored.begin(), stored.end()};
}

class ComputerOpponentMatchTest : public MatchFixture {};

TEST_F(ComputerOpponentMatchTest, ComputerOpensAYardTokenWithASix) {
    Start(4, BoardColors::BLUE);
    dice.Queue(1, {DiceNumber::SIX});
    ASSERT_TRUE(RunUntilTurnOf(1));
    // RunUntilTurnOf counts only turns that start after the call, so this second wait needs a new
    // turn of seat 1, not the one just reached.
    ASSERT_TRUE(RunUntilTurnOf(1, 10)) << "a six plays again";
    int opened = 0;
    // Which of the four yard tokens opens is left to the computer; only the number standing on the
    // start square, position 1, is fixed.
    for (int tokenId = 0; tokenId < 4; ++tokenId) opened += Pos(1, tokenId) == 1 ? 1 : 0;
    EXPECT_EQ(opened, 1);
}

TEST_F(ComputerOpponentMatchTest, ComputerMovesItsFurthestTokenWhenNoSituationApplies) {
    Start(4, BoardColors::BLUE);
    // Neither 17 nor 32 is safe and nobody else is on the track: only the furthest token may be chosen.
    Place(1, 0, 15);
    Place(1, 1, 30);
    dice.Queue(1, {DiceNumber::TWO});
    ASSERT_TRUE(RunUntilTurnOf(2, 10));
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(1, 0), 15);
    EXPECT_EQ(Pos(1, 1), 32);
}

// A prepared choice replaces the computer's when it names an offered token; otherwise the computer chooses.
TEST_F(ComputerOpponentMatchTest, PreparedChoiceMovesTheTokenItNamesWhenThatIsOffered) {
    struct ChoiceCase {
        const char* name;
        std::optional<int> prepared;
        int expectedFirst;
        int expectedSecond;
    };
    const ChoiceCase cases[] = {
        {"the nearer token", 0, 17, 30}, {"the furthest token", 1, 15, 32}, {"a token in the yard", 2, 15, 32},
        {"no such token", 7, 15, 32},    {"nothing", std::nullopt, 15, 32},
    };
    // Ignores the offered tokens on purpose, so that ids 2 and 7 reach the manager although
    // neither can be moved with a two.
    class FixedChoice final : public TokenChoiceSource {
    public:
        std::optional<int> NextChoice(const PlayerScript&, const std::vector<int>&) override { return choice; }
        std::optional<int> choice;
    };
    for (const ChoiceCase& choice : cases) {
        SCOPED_TRACE(choice.name);
        FixedChoice prepared;
        prepared.choice = choice.prepared;
        // The fixture's log outlives each round of the loop, so it is emptied before the next
        // match is seated.
        log = TurnLog{};
        Start(4, BoardColors::BLUE);
        manager->SetChoiceSource(&prepared);
        Place(1, 0, 15);
        Place(1, 1, 30);
        dice.Queue(1, {DiceNumber::TWO});
        ASSERT_TRUE(RunUntilTurnOf(2, 10));
        ASSERT_TRUE(RunUntilTokensRest());
        EXPECT_EQ(Pos(1, 0), choice.expectedFirst);
        EXPECT_EQ(Pos(1, 1), choice.expectedSecond);
        // The choice source is a local of this round: the match is stopped and the pointer cleared
        // before it goes out of scope.
        manager->StopGame();
        manager->SetChoiceSource(nullptr);
    }
}

TEST_F(ComputerOpponentMatchTest, LearnsFromTheUsersMoveStoresItWhenTheMatchIsLeftAndReadsItBack) {
    Start(4, BoardColors::BLUE);
    ASSERT_TRUE(RunUntilTurnOf(0));
    ActionParameters before = AIManager::instance->actionParameters();
    EXPECT_EQ(before, ActionParameters::Default());
    // Two track tokens with nothing around them: both are only movable, and the user takes the nearer one.
    Place(0, 0, 15);
    Place(0, 1, 30);
    dice.Queue(0, {DiceNumber::TWO});
    TapDice(0);
    // Gives the roll time to land, since a token can be chosen only once it is offered.
    Advance(0.4);
    TapToken(0, 0);
    ActionParameters expected = before;
    expected.AddCounts(ActionStates::Movables, 1, 1);
    // Checked right after the tap, so the choice itself is what counts, not the end of the move.
    EXPECT_EQ(AIManager::instance->actionParameters(), expected);

    manager->LoadMainMenu();
    Advance(0.1);
    EXPECT_EQ(StoredActions(), Flattened(expected));
    environment->RestartGame();
    // Another board size and colour after the restart: the learned table belongs to the user, not
    // to one kind of match.
    Start(2, BoardColors::RED);
    EXPECT_EQ(AIManager::instance->actionParameters(), expected);
}

TEST_F(ComputerOpponentMatchTest, ComputerSeatsTeachNothing) {
    Start(4, BoardColors::BLUE);
    // The six opens a token and plays again, then the three moves it on, so the computer makes two
    // real moves before seat 2's turn.
    dice.Queue(1, {DiceNumber::SIX, DiceNumber::THREE});
    ASSERT_TRUE(RunUntilTurnOf(2, 20));
    EXPECT_EQ(AIManager::instance->actionParameters(), ActionParameters::Default());
}

TEST_F(ComputerOpponentMatchTest, UnreadableStoredTableGivesTheDefaultsAndKeepsTheText) {
    // The closing brace is missing, so the whole text fails to parse even though its list is
    // complete.
    PlayerPrefsData::SaveData(PrefsKey::AI_Data, "{\"actions\": [1, 2, 3]");
    Start(2, BoardColors::BLUE);
    EXPECT_EQ(AIManager::instance->actionParameters(), ActionParameters::Default());
    // A filled list here means that the defaults were written back under AI_Data as readable text;
    // the old text survives under its own key.
    EXPECT_EQ(StoredActions(), Flattened(ActionParameters::Default()));
    EXPECT_EQ(PlayerPrefsData::Store().GetString("AI_Data.unreadable"), "{\"actions\": [1, 2, 3]");
}

}  // namespace
