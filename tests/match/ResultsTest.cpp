/*
 * Plays offline matches to their end with prepared tokens and queued dice, then checks the
 * ranking, the heading and the win and loss counters, both in memory and in the stored
 * preferences. A test starts a match, sets tokens just short of home and runs simulated time while
 * the user's dice is tapped for him. Further tests cover leaving early, a finish reported twice
 * and the way back to the main menu. Start comes first in each test, because tokens are placed on
 * players already seated.
 */
#include "MatchFixture.h"

#include "core/PlayerPrefsData.h"
#include "match/WinningScreenManager.h"
#include "platform/Button.h"
#include "platform/Json.h"

#include <string>
#include <vector>

namespace {

// Values are handed to the seat's dice queue one by one, in the order listed.
struct Rolls {
    int seat;
    std::vector<DiceNumber> values;
};

// Seats whose tokens stand three home and one a step away, so a one brings the seat home; the rolls say
// who finishes when.
struct ResultCase {
    // Becomes the suffix of the test's name, so it must be unique and hold nothing but letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    int players;
    bool isQuickMode;
    std::vector<int> nearlyHomeSeats;
    std::vector<Rolls> rolls;
    // The last player left gets no row: four players give three names, two players give one.
    std::vector<std::string> expectedRows;  // names in finishing order; the other rows are hidden
    const char* heading;
    const char* message;
    // The one counter that must read 1 after the match; the other three must stay at 0.
    MatchCounters counted;
};

const std::vector<ResultCase>& ResultCases() {
    // In the four-player case seat 1 moves first and its one takes it home. Seat 2 then throws a
    // two, which from 56 would reach 58 and overshoot 57, so it has to wait a round for its one.
    // The user gets home in between, which gives the order CPU_1, You, CPU_2, and second place
    // counts as a loss.
    static const std::vector<ResultCase> cases = {
        {"TwoPlayersUserFinishesFirst", 2, false, {0}, {}, {"You"}, "WIN", "You win", MatchCounters::ClassicWin},
        {"FourPlayersUserFinishesSecond",
         4,
         false,
         {0, 1, 2},
         {{1, {DiceNumber::ONE}}, {2, {DiceNumber::TWO, DiceNumber::ONE}}},
         {"CPU_1", "You", "CPU_2"},
         "LOSE",
         "You Lose",
         MatchCounters::ClassicLose},
        {"QuickPracticeWinCountsAsQuick", 2, true, {0}, {}, {"You"}, "WIN", "You win", MatchCounters::QuickWin},
    };
    return cases;
}

class ResultsTest : public MatchFixture, public ::testing::WithParamInterface<ResultCase> {
protected:
    platform::Node* WinnerScreen() { return environment->Engine().GetStage().Find("WinnerScreen"); }
    bool IsWinnerScreenOpen() { return Ui().IsScreenActive(InGameScreens::WinnerScreen); }
    // Position 57 is home, so the token on 56 can finish with a one and with no other roll.
    void NearlyHome(int seat) {
        for (int tokenId = 0; tokenId < 3; ++tokenId) Place(seat, tokenId, 57);
        Place(seat, 3, 56);
    }
    // The user taps his dice whenever it is his turn; his one token left moves by itself.
    bool PlayUserUntilResults(double maxSeconds) {
        // The condition does work as well as testing: each time it is evaluated it may tap the
        // dice, so the match advances without a separate loop for the user's turns.
        return RunUntil(
            [&] {
                if (Dice(0).IsDiceRollAvailable()) TapDice(0);
                return IsWinnerScreenOpen();
            },
            maxSeconds);
    }
    // Reads the counter from the saved JSON rather than from the game object. The grid is flat
    // with four counters to a mode, so mode number 1 and counter number 2 would be cell 6.
    // Unreadable JSON or an absent cell gives -1, which matches neither expected value and so
    // fails the test.
    static int StoredCounter(MatchCounters counter) {
        platform::JsonResult stored = platform::ParseJson(PlayerPrefsData::GetString(PrefsKey::PlayerProgressData));
        const platform::Json* grid = stored.ok() ? platform::FindMember(stored.value, "winMatches") : nullptr;
        const platform::Json* cell =
            grid ? platform::FindElement(*grid, ToNumber(GameMode::OFFLINE) * 4 + ToNumber(counter)) : nullptr;
        return cell ? static_cast<int>(cell->get<std::int64_t>()) : -1;
    }
};

TEST_P(ResultsTest, ResultScreenRanksTheFinishersAndCountsTheResult) {
    const ResultCase& result = GetParam();
    Match().isQuickMode = result.isQuickMode;
    Start(result.players, BoardColors::GREEN);
    for (int seat : result.nearlyHomeSeats) NearlyHome(seat);
    for (const Rolls& rolls : result.rolls) {
        for (DiceNumber value : rolls.values) dice.Queue(rolls.seat, {value});
    }
    ASSERT_TRUE(PlayUserUntilResults(120));
    EXPECT_EQ(log.decided, 1);
    ASSERT_EQ(Match().winnersList.size(), result.expectedRows.size());
    platform::Node* screen = WinnerScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(TextOf(screen->Find("Card/Heading")), result.heading);
    EXPECT_EQ(TextOf(screen->Find("Card/Message")), result.message);
    EXPECT_TRUE(screen->Find("Card/OfflineMode")->IsActiveSelf());
    EXPECT_FALSE(screen->Find("Card/OnlineMode")->IsActiveSelf());
    // Goes over all four rows, not just the filled ones, so that a row left visible by mistake is
    // noticed.
    for (std::size_t row = 0; row < 4; ++row) {
        platform::Node* shown = screen->Find("Card/OfflineMode/Rows/" + std::to_string(row));
        bool isFilled = row < result.expectedRows.size();
        EXPECT_EQ(shown->IsActiveSelf(), isFilled) << "row " << row;
        if (!isFilled) continue;
        EXPECT_EQ(TextOf(shown->Find("Name")), result.expectedRows[row]);
    }
    EXPECT_TRUE(manager->IsGameEnded());
    const PlayerProgressData& progress = environment->Game().GetPlayerProgressData();
    // Checking the other counters for 0 catches a quick win that is also booked as a classic one.
    for (MatchCounters counter :
         {MatchCounters::ClassicWin, MatchCounters::QuickWin, MatchCounters::ClassicLose, MatchCounters::QuickLose}) {
        int expected = counter == result.counted ? 1 : 0;
        EXPECT_EQ(progress.Counter(GameMode::OFFLINE, counter), expected);
        EXPECT_EQ(StoredCounter(counter), expected);
    }
    // The progress is fetched anew after the restart instead of through the reference taken above,
    // which came from the game before it.
    environment->RestartGame();
    EXPECT_EQ(environment->Game().GetPlayerProgressData().Counter(GameMode::OFFLINE, result.counted), 1)
        << "the count survives a restart";
}

INSTANTIATE_TEST_SUITE_P(Results, ResultsTest, ::testing::ValuesIn(ResultCases()),
                         [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// These tests use TEST_F and have no parameter, so GetParam must not be called in them; the class
// is there to reuse the helpers.
class LeaveRoomTest : public ResultsTest {};

TEST_F(LeaveRoomTest, UserWhoFinishedFirstLeavesAtOnceAndSeesHisWin) {
    Start(4, BoardColors::RED);
    NearlyHome(0);
    ASSERT_FALSE(Ui().LeaveRoomButton()->IsActiveSelf());
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Dice(0).IsDiceRollAvailable()) TapDice(0);
            return !Match().winnersList.empty();
        },
        60));
    ASSERT_TRUE(Ui().LeaveRoomButton()->IsActiveSelf());
    Advance(0.6);
    ASSERT_TRUE(Ui().LeaveRoomButton()->GetComponent<platform::Button>()->Click());
    Advance(0.6);
    platform::Node* yes = environment->Engine().GetStage().Find("Layer3/Message/Panel/Dual/Yes");
    ASSERT_NE(yes, nullptr);
    ASSERT_TRUE(yes->GetComponent<platform::Button>()->Click());
    // The two steps bracket the delay: still closed 1.9 seconds after the choice, open at 2.1.
    Advance(1.9);
    EXPECT_FALSE(IsWinnerScreenOpen()) << "the result screen opens two seconds after the choice";
    Advance(0.2);
    ASSERT_TRUE(IsWinnerScreenOpen());
    EXPECT_EQ(TextOf(WinnerScreen()->Find("Card/Message")), "You win");
    EXPECT_TRUE(WinnerScreen()->Find("Card/OfflineMode/Rows/0")->IsActiveSelf());
    // The other three seats are still playing when the user leaves, so his row is the only
    // finisher's row to show.
    EXPECT_FALSE(WinnerScreen()->Find("Card/OfflineMode/Rows/1")->IsActiveSelf());
}

TEST_F(LeaveRoomTest, FinishReportedTwiceIsRecordedOnce) {
    Start(4, BoardColors::RED);
    // "-98" is the computer player on seat 2 of a four-player match. The finish is reported
    // directly, without moving a token.
    manager->OnPlayerWin("-98");
    manager->OnPlayerWin("-98");
    EXPECT_EQ(Match().winnersList, std::vector<std::string>{"-98"});
}

TEST_F(LeaveRoomTest, HomeLeavesForTheMainMenu) {
    Start(2, BoardColors::RED);
    NearlyHome(0);
    // With two players the match is over as soon as the user is home, so no rolls need to be
    // queued for the opponent.
    ASSERT_TRUE(PlayUserUntilResults(60));
    Advance(0.6);
    platform::Node* home = WinnerScreen()->Find("Card/home");
    ASSERT_TRUE(home->GetComponent<platform::Button>()->Click());
    Advance(1.5);
    EXPECT_EQ(environment->Game().GetSceneName(), GameScenes::MainMenu);
    EXPECT_EQ(InGameManager::instance, nullptr) << "the match scene is gone a second later";
}

}  // namespace
