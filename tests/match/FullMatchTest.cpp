/*
 * Runs complete practice matches for two, three and four players with unscripted dice and checks
 * how they end. The polling condition does the work: in each step it plays the user's seat, notes
 * seats that have newly finished and then looks for the winner screen. The order gathered that way
 * is the yardstick for the match's ranking, the screen's rows, the win or lose counter and the
 * analytics. The roll log is checked last.
 */
#include "MatchFixture.h"

#include "core/PlayerPrefsData.h"
#include "match/WinningScreenManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A whole practice match with the real dice, the user's seat played by script the way a person plays it:
// tap the dice on his turn, tap the first highlighted token when the choice is his.
class FullMatchTest : public MatchFixture, public ::testing::WithParamInterface<int> {
protected:
    // Called in every polling step, so it does nothing unless the dice or a token waits for the
    // user. It returns after one tap, because that tap settles the choice.
    void PlayAsTheUser() {
        if (Dice(0).IsDiceRollAvailable()) TapDice(0);
        for (int tokenId = 0; tokenId < 4; ++tokenId) {
            if (!IsOffered(0, tokenId)) continue;
            TapToken(0, tokenId);
            return;
        }
    }
    // The ids of the seats in the order they finished, as seen from the board.
    void NoteFinishes() {
        for (PlayerScript* player : manager->GetAllPlayers()) {
            if (!player || !player->IsPass()) continue;
            const std::string& id = player->GetPlayerData().userId;
            // A finished seat is seen again in every later step; the search keeps it from being
            // listed twice.
            if (std::find(finished.begin(), finished.end(), id) == finished.end()) finished.push_back(id);
        }
    }
    std::vector<std::string> finished;
    // Where the match stands, for the message of a match that did not end.
    std::string Describe() {
        // Built only when the assertion fails, so it shows the board as it stood when time ran
        // out.
        std::string text =
            "\nturns " + std::to_string(log.turns.size()) + ", on turn seat " +
            (manager->GetCurrentPlayer() ? std::to_string(manager->GetCurrentPlayer()->SeatIndex()) : "none");
        for (PlayerScript* player : manager->GetAllPlayers()) {
            if (!player) continue;
            text += "\nseat " + std::to_string(player->SeatIndex()) + (player->IsPass() ? " finished" : "") +
                    (player->GetDice()->IsDiceRollAvailable() ? " may roll" : "") + ", tokens";
            for (TokenScript* token : player->GetAllTokens()) {
                text += " " + std::to_string(token->GetCurrentPos()) + (token->IsTokenMoving() ? " moving" : "") +
                        (token->IsActive() ? " offered" : "");
            }
        }
        return text;
    }
};

TEST_P(FullMatchTest, PlaysToTheEndAndRanksTheFinishers) {
    int players = GetParam();
    std::vector<std::string> analytics;
    // Set before the match starts so that its opening event is recorded too.
    environment->Game().hooks.analyticsEvent = [&](const std::string& event, const std::string& parameter,
                                                   const std::string& sixth, const std::string& tenth) {
        analytics.push_back(event + "/" + parameter + "/" + sixth + "/" + tenth);
    };
    // With false the prepared dice are not installed and the seats draw their own rolls.
    Start(players, BoardColors::BLUE, false);
    // Finishes are noted before the screen is tested, so a seat that finishes in the very step
    // that brings up the screen is still counted.
    ASSERT_TRUE(RunUntil(
        [&] {
            PlayAsTheUser();
            NoteFinishes();
            return Ui().IsScreenActive(InGameScreens::WinnerScreen);
        },
        20000, 0.05))
        << "the match did not end:" << Describe();
    // Play stops when one seat is left, so a match of four lists three finishers.
    ASSERT_EQ(static_cast<int>(finished.size()), players - 1);
    EXPECT_EQ(Match().winnersList, finished);

    platform::Node* screen = environment->Engine().GetStage().Find("WinnerScreen");
    // Only first place wins: a user who comes second of four still gets "You Lose". The user is
    // recognised by the empty id of his seat.
    bool isWon = finished.front().empty();
    EXPECT_EQ(WinningScreenManager::HasUserWon(), isWon);
    EXPECT_EQ(TextOf(screen->Find("Card/Message")), isWon ? "You win" : "You Lose");
    for (std::size_t row = 0; row < finished.size(); ++row) {
        EXPECT_EQ(TextOf(screen->Find("Card/OfflineMode/Rows/" + std::to_string(row) + "/Name")),
                  manager->GetPlayerObject(finished[row])->GetPlayerData().userName);
    }
    // The environment is new for each player count, so the counter must be exactly one.
    MatchCounters counted = isWon ? MatchCounters::ClassicWin : MatchCounters::ClassicLose;
    EXPECT_EQ(environment->Game().GetPlayerProgressData().Counter(GameMode::OFFLINE, counted), 1);
    // Comparing the whole list also fixes the order and rules out further events.
    EXPECT_EQ(analytics, (std::vector<std::string>{
                             "PracticeMode/PlayPracticeMode//",
                             std::string("PracticeMode/PracticeModeEnd/") + (isWon ? "win" : "lose") + "/"}));

    // The search runs backwards from roll i - 1: with 10 rolls and i = 4, rbegin is moved on by 6
    // and points at index 3. A seat's first roll finds no predecessor and is skipped.
    for (std::size_t i = 1; i < log.rolls.size(); ++i) {
        // Each seat's own rolls: never two sixes in a row.
        auto previous = std::find_if(log.rolls.rbegin() + static_cast<long>(log.rolls.size() - i), log.rolls.rend(),
                                     [&](const TurnLog::Roll& roll) { return roll.seat == log.rolls[i].seat; });
        if (previous == log.rolls.rend()) continue;
        EXPECT_FALSE(previous->value == DiceNumber::SIX && log.rolls[i].value == DiceNumber::SIX) << "roll " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Players, FullMatchTest, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Players";
                         });

}  // namespace
