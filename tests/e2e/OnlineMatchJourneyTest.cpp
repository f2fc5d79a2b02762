#include "OnlineTable.h"
#include "tests/server/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::Json;

const std::string ResultScreen = "InGame/InGameUi/Canvas/Layer1/WinnerScreen";
const std::string ResumeQuestion = "Previous match is not ended yet, do you wants to continue from last match?";

// Some token of the board has left its yard: a board that agrees with another is no longer the fresh one.
bool HasLeftTheYard(const std::map<std::string, std::vector<int>>& board) {
    for (const auto& [userId, tokens] : board) {
        if (std::any_of(tokens.begin(), tokens.end(), [](int position) { return position > 0; })) return true;
    }
    return false;
}

bool IsAtRest(const Json& match) {
    if (!match.value("seated", false) || match.value("boardCovered", true)) return false;
    for (const Json& seat : match.value("seats", Json::array())) {
        if (seat.value("isMoving", false)) return false;
    }
    return true;
}

class OnlineMatchJourneyTest : public ::testing::Test {
protected:
    void ExpectOneBoardAndOneWinner(OnlineTable& table, const std::string& winnerId) {
        std::map<std::string, std::vector<int>> first = OnlineTable::BoardOf(table.At(0).lastMatch);
        for (std::size_t i = 0; i < table.Size(); ++i) {
            OnlineTable::Player& player = table.At(i);
            SCOPED_TRACE(player.name);
            EXPECT_EQ(OnlineTable::BoardOf(player.lastMatch), first);
            EXPECT_EQ(player.lastMatch["winners"], Json::array({winnerId}));
            EXPECT_EQ(OnlineTable::BoardDifferences(player), std::vector<std::string>{})
                << OnlineTable::Joined(player.warnings);
        }
        ASSERT_TRUE(first.count(winnerId));
        EXPECT_EQ(first[winnerId], (std::vector<int>{57, 57, 57, 57}));
    }

    // The result screen's check of the match's dice: "Dice verified: N rolls", with N, or -1 after a failure
    // (the line as it reads then in the trace).
    static int VerifiedRolls(OnlineTable::Player& player) {
        const std::string line = player.client->TextOf(ResultScreen + "/Card/OnlineMode/Dice");
        const std::string prefix = "Dice verified: ";
        const std::string suffix = " rolls";
        bool isVerified = line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + suffix.size() &&
                          line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
        EXPECT_TRUE(isVerified) << player.name << "'s result screen says \"" << line << "\"";
        if (!isVerified) return -1;
        return std::stoi(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
    }

    // Both games checked every face they were shown against the seed revealed at the end, and counted the
    // same rolls: more than the winner alone needs to bring four tokens home.
    static void ExpectTheFirstTwoGamesVerifiedTheSameRolls(OnlineTable& table) {
        const int rolls = VerifiedRolls(table.At(0));
        EXPECT_GE(rolls, 40);
        EXPECT_EQ(VerifiedRolls(table.At(1)), rolls);
    }

    // The killed player's game, restarted, lets its time run a step a round (while the others play on) until
    // the main menu offers his table, and answers `button`; true once answered. The offer shows on the main
    // menu once the start-up has logged him in again, with the back end's balance: the deposit of 100 less the
    // fee of 10 the table holds, taken once.
    static bool AnswerTheOfferOnce(OnlineTable::Player& player, const std::string& button) {
        player.client->Wait(0.1);
        if (player.client->MessageText() != ResumeQuestion) return false;
        EXPECT_FALSE(player.client->Showing("Splash")) << player.name;
        EXPECT_FALSE(player.client->Showing("FetchingData")) << player.name << ": the login is still out";
        EXPECT_TRUE(player.client->Showing("MainMenu/Buttons/online")) << player.name;
        EXPECT_EQ(player.client->TextOf("MainMenu/Header/Balance/Text"), "90.00") << player.name;
        OnlineTable::Snap(*player.client, "resume-offer-" + player.name);
        player.client->Wait(0.6);
        return player.client->PressMessageButton(button);
    }

    // Every player still at the table rests at a board that agrees with every other's; the boards, or none
    // when they never came to agree within the bound.
    static std::map<std::string, std::vector<int>> BoardAllAgreeOn(OnlineTable& table) {
        std::map<std::string, std::vector<int>> agreed;
        bool isAgreed = table.WaitForAll(
            [&](OnlineTable::Player& player) {
                player.lastMatch = player.client->Send(std::string(R"({"match":true})"));
                if (!IsAtRest(player.lastMatch)) return false;
                std::map<std::string, std::vector<int>> board = OnlineTable::BoardOf(player.lastMatch);
                for (std::size_t i = 0; i < table.Size(); ++i) {
                    if (table.At(i).isPlaying && OnlineTable::BoardOf(table.At(i).lastMatch) != board) return false;
                }
                agreed = board;
                return true;
            },
            std::chrono::seconds(30));
        return isAgreed ? agreed : std::map<std::string, std::vector<int>>{};
    }

    server::testing::TemporaryFolder folder;
};

// Two players, one Classic table: each roll and move of one reaches the other, both boards agree with the
// server's report at every rest, the same winner shows on both, and the money moves once each way.
TEST_F(OnlineMatchJourneyTest, TwoPlayersPlayAWholeClassicMatchToOneWinnerAndTheMoneyMovesOnce) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500001"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500002"), "");
    OnlineTable::Wallet ashaBefore = table.WalletOf(table.At(0).userId);
    OnlineTable::Wallet raviBefore = table.WalletOf(table.At(1).userId);
    ASSERT_EQ(ashaBefore.main, "100");

    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    bool wasSnapped = false;
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(8),
                                [&](int round) {
                                    // Asha's board in the middle of the match, her dice rollable and her turn's timer
                                    // running down.
                                    OnlineTable::Player& asha = table.At(0);
                                    if (wasSnapped || round < 150 ||
                                        asha.lastMatch.dump().find(R"("canRoll":true)") == std::string::npos)
                                        return false;
                                    asha.client->Wait(1.0);
                                    OnlineTable::Snap(*asha.client, "online-board-countdown");
                                    wasSnapped = true;
                                    return false;
                                }))
        << table.At(0).lastMatch.dump() << "\n"
        << table.At(1).lastMatch.dump();

    std::string winnerId = table.At(0).lastMatch["winners"][0].get<std::string>();
    ExpectOneBoardAndOneWinner(table, winnerId);
    ExpectTheFirstTwoGamesVerifiedTheSameRolls(table);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        OnlineTable::Player& player = table.At(i);
        SCOPED_TRACE(player.name);
        bool isWinner = player.userId == winnerId;
        OnlineTable::Wallet after = table.WalletOf(player.userId);
        EXPECT_EQ(after.main, "90") << "the entry fee leaves the main wallet once";
        EXPECT_EQ(after.win, isWinner ? "18" : "0") << "the prize less 10% arrives once";
        EXPECT_EQ(after.bonus, (i == 0 ? ashaBefore : raviBefore).bonus);
        EXPECT_EQ(player.client->TextOf(ResultScreen + "/Card/Message"), isWinner ? "You win" : "You Lose");
        EXPECT_EQ(player.client->TextOf(ResultScreen + "/Card/OnlineMode/Profile/Coins"),
                  isWinner ? "+18.00" : "-10.00");
        EXPECT_EQ(player.client->Showing(ResultScreen + "/Card/OnlineMode/Profile/Crwon"), isWinner);
        OnlineTable::Snap(*player.client, std::string("online-result-") + (isWinner ? "win" : "lose"));
        // "back" leaves through the match's one way out, to the main menu, once the buttons answer.
        player.client->Wait(1.0);
        ASSERT_TRUE(player.client->Tap(ResultScreen + "/Card/back"));
        EXPECT_TRUE(player.client->WaitForShowing("MainMenu/Buttons/online", std::chrono::seconds(20)));
    }
}

// Alone at a table, the player gets a computer opponent when the wait is over and plays it to the end; the
// computer's rolls and moves arrive like a person's.
TEST_F(OnlineMatchJourneyTest, APlayerAloneGetsAComputerOpponentAfterTheWaitAndPlaysToTheEnd) {
    BackEnd backEnd(OnlineTable::QuickPace(2));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Meena", "9876500011"), "");
    ASSERT_EQ(table.EnterRoom(OnlineTable::Quick(2, 2)), "");
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(8))) << table.At(0).lastMatch.dump();

    OnlineTable::Player& player = table.At(0);
    std::map<std::string, std::vector<int>> board = OnlineTable::BoardOf(player.lastMatch);
    ASSERT_EQ(board.size(), 2u);
    ASSERT_TRUE(board.count("-1")) << "the computer sits with the server's id for it";
    EXPECT_EQ(OnlineTable::BoardDifferences(player), std::vector<std::string>{})
        << OnlineTable::Joined(player.warnings);
    std::string winnerId = player.lastMatch["winners"][0].get<std::string>();
    EXPECT_EQ(board[winnerId], (std::vector<int>{57, 57, 57, 57}));
    OnlineTable::Wallet after = table.WalletOf(player.userId);
    EXPECT_EQ(after.main, "90");
    EXPECT_EQ(after.win, winnerId == player.userId ? "18" : "0") << "a computer's win leaves the fees with the house";
    EXPECT_GE(VerifiedRolls(player), 40) << "the computer's faces come from the same committed stream";
}

// Four players at one Quick table: every roll and move reaches the three others.
TEST_F(OnlineMatchJourneyTest, FourPlayersPlayAWholeQuickMatchAndAllSeeOneBoard) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500021"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500022"), "");
    ASSERT_EQ(table.AddPlayer("Meena", "9876500023"), "");
    ASSERT_EQ(table.AddPlayer("Kabir", "9876500024"), "");
    for (std::size_t i = 0; i < table.Size(); ++i)
        ASSERT_EQ(table.Enter(table.At(i), OnlineTable::Quick(4, static_cast<int>(i))), "");
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(12)));

    std::string winnerId = table.At(0).lastMatch["winners"][0].get<std::string>();
    ExpectOneBoardAndOneWinner(table, winnerId);
    ExpectTheFirstTwoGamesVerifiedTheSameRolls(table);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        OnlineTable::Wallet after = table.WalletOf(table.At(i).userId);
        EXPECT_EQ(after.main, "90") << table.At(i).name;
        EXPECT_EQ(after.win, table.At(i).userId == winnerId ? "36" : "0") << table.At(i).name;
    }
}

// A player whose game is killed in the middle of the match comes back to the main menu; his seat runs out of
// lives and the other wins. Each fee was taken once, the prize paid once.
TEST_F(OnlineMatchJourneyTest, AKilledAndRestartedPlayerPaysOnceAndTheOtherIsPaidOnce) {
    std::vector<std::string> pace = OnlineTable::QuickPace(30);
    pace.insert(pace.end(), {"--turn-seconds", "3"});
    BackEnd backEnd(pace);
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500031"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500032"), "");
    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    OnlineTable::Player& killed = table.At(1);
    bool wasKilled = false;
    bool wasSnapped = false;
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(8), [&](int) {
        // The survivor's board once the gone player's seat has lost a life, its timer running.
        const platform::Json& board = table.At(0).lastMatch;
        for (const platform::Json& seat : board.value("seats", platform::Json::array())) {
            if (wasKilled && !wasSnapped && seat.value("userId", "") == killed.userId && seat.value("lives", 3) < 3) {
                OnlineTable::Snap(*table.At(0).client, "online-board-lives");
                wasSnapped = true;
            }
        }
        if (wasKilled || killed.taps < 6) return false;
        wasKilled = true;
        table.KillAndRestart(killed);
        return false;
    }));
    ASSERT_TRUE(wasKilled);
    EXPECT_TRUE(killed.client->WaitForShowing("MainMenu/Buttons/online"));
    EXPECT_EQ(killed.client->TextOf("MainMenu/Header/UserName"), "Ravi") << "he is still logged in";

    OnlineTable::Player& survivor = table.At(0);
    EXPECT_EQ(survivor.lastMatch["winners"], Json::array({survivor.userId}));
    EXPECT_EQ(table.WalletOf(survivor.userId).main, "90");
    EXPECT_EQ(table.WalletOf(survivor.userId).win, "18");
    EXPECT_EQ(table.WalletOf(killed.userId).main, "90");
    EXPECT_EQ(table.WalletOf(killed.userId).win, "0");
}

// A player whose game is killed in the middle of the match is offered his table at the main menu when it
// starts again; "Yes" seats him at that table with the positions the server holds, which the other's board
// agrees with, and the match goes to its winner with the money moved once each way. The resumed table is
// then done with: his next online match joins a new table with the other instead of asking for the old one.
TEST_F(OnlineMatchJourneyTest, AKilledPlayerResumesHisTableWithTheTruePositionsAndHisNextMatchJoinsANewTable) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500041"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500042"), "");
    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    OnlineTable::Player& asha = table.At(0);
    OnlineTable::Player& ravi = table.At(1);
    ASSERT_TRUE(table.WaitUntilSeated());
    const std::string firstTable = ravi.lastMatch.value("tableId", "");
    ASSERT_FALSE(firstTable.empty());

    enum class Step { Playing, Restarted, Resuming, Resumed };
    Step step = Step::Playing;
    std::map<std::string, std::vector<int>> boardAtResume;
    ASSERT_TRUE(table.PlayToEnd(std::chrono::minutes(8),
                                [&](int) {
                                    switch (step) {
                                        case Step::Playing:
                                            if (ravi.taps < 12 || !HasLeftTheYard(OnlineTable::BoardOf(asha.lastMatch)))
                                                return false;
                                            table.KillAndRestart(ravi);
                                            step = Step::Restarted;
                                            return false;
                                        case Step::Restarted:
                                            if (AnswerTheOfferOnce(ravi, "Yes")) step = Step::Resuming;
                                            return false;
                                        case Step::Resuming: {
                                            ravi.client->Wait(0.1);
                                            Json match = ravi.client->Send(std::string(R"({"match":true})"));
                                            if (!IsAtRest(match)) return false;
                                            ravi.isPlaying = true;
                                            boardAtResume = BoardAllAgreeOn(table);
                                            step = Step::Resumed;
                                            return boardAtResume.empty();
                                        }
                                        case Step::Resumed: return false;
                                    }
                                    return false;
                                }))
        << asha.lastMatch.dump() << "\n"
        << ravi.lastMatch.dump();
    ASSERT_EQ(step, Step::Resumed);
    EXPECT_TRUE(HasLeftTheYard(boardAtResume)) << "the resumed board is the table's, not a fresh one";
    EXPECT_EQ(boardAtResume.size(), 2u);
    EXPECT_EQ(ravi.lastMatch.value("tableId", ""), firstTable);

    std::string winnerId = asha.lastMatch["winners"][0].get<std::string>();
    ExpectOneBoardAndOneWinner(table, winnerId);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        OnlineTable::Player& player = table.At(i);
        OnlineTable::Wallet after = table.WalletOf(player.userId);
        EXPECT_EQ(after.main, "90") << player.name << ": the fee leaves once, the resume takes none";
        EXPECT_EQ(after.win, player.userId == winnerId ? "18" : "0") << player.name;
    }

    // Both leave the result for the menu, where nothing is offered, and a new match seats them at a new table.
    for (std::size_t i = 0; i < table.Size(); ++i) {
        OnlineTable::Player& player = table.At(i);
        player.client->Wait(1.0);
        ASSERT_TRUE(player.client->Tap(ResultScreen + "/Card/back"));
        ASSERT_TRUE(journey::ReachMainMenu(*player.client)) << player.name;
    }
    ASSERT_EQ(table.EnterRoom(OnlineTable::Classic(2)), "");
    ASSERT_TRUE(table.WaitUntilSeated()) << ravi.lastMatch.dump();
    const std::string secondTable = ravi.lastMatch.value("tableId", "");
    EXPECT_NE(secondTable, firstTable);
    EXPECT_EQ(asha.lastMatch.value("tableId", ""), secondTable);
    EXPECT_EQ(HasLeftTheYard(OnlineTable::BoardOf(ravi.lastMatch)), false);
    EXPECT_TRUE(
        table.WaitForAll([&](OnlineTable::Player& player) { return table.WalletOf(player.userId).main == "80"; },
                         std::chrono::seconds(20)))
        << "the new table takes a new fee";
}

// A killed player of a three-player table answers "No" to the offer when his game starts again: he leaves
// the table, its two other players see his seat gone and go on playing between them with one board, and his
// fee stays taken once.
TEST_F(OnlineMatchJourneyTest, AKilledPlayerWhoDeclinesTheOfferLeavesTheTableAndTheOthersGoOn) {
    BackEnd backEnd(OnlineTable::QuickPace(30));
    ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
    OnlineTable table(backEnd, folder.Path());
    ASSERT_EQ(table.AddPlayer("Asha", "9876500051"), "");
    ASSERT_EQ(table.AddPlayer("Ravi", "9876500052"), "");
    ASSERT_EQ(table.AddPlayer("Meena", "9876500053"), "");
    for (std::size_t i = 0; i < table.Size(); ++i)
        ASSERT_EQ(table.Enter(table.At(i), OnlineTable::Classic(3, static_cast<int>(i))), "");
    ASSERT_TRUE(table.WaitUntilSeated());
    OnlineTable::Player& asha = table.At(0);
    OnlineTable::Player& ravi = table.At(1);
    OnlineTable::Player& meena = table.At(2);

    enum class Step { Playing, Restarted, Declined, OthersSawHimGo };
    Step step = Step::Playing;
    int tapsWhenGone = 0;
    auto isGoneFor = [&](const OnlineTable::Player& player) {
        for (const Json& seat : player.lastMatch.value("seats", Json::array())) {
            if (seat.value("userId", "") == meena.userId) return seat.value("isLeft", false);
        }
        return false;
    };
    bool isOver = table.PlayToEnd(std::chrono::minutes(4), [&](int) {
        switch (step) {
            case Step::Playing:
                if (meena.taps < 8) return false;
                table.KillAndRestart(meena);
                step = Step::Restarted;
                return false;
            case Step::Restarted:
                if (AnswerTheOfferOnce(meena, "No")) step = Step::Declined;
                return false;
            case Step::Declined:
                meena.client->Wait(0.1);
                if (!isGoneFor(asha) || !isGoneFor(ravi)) return false;
                tapsWhenGone = asha.taps + ravi.taps;
                step = Step::OthersSawHimGo;
                return false;
            case Step::OthersSawHimGo: return asha.taps + ravi.taps >= tapsWhenGone + 20;
        }
        return false;
    });
    ASSERT_EQ(step, Step::OthersSawHimGo) << asha.lastMatch.dump();
    EXPECT_FALSE(isOver) << "two players were left to play the match";
    EXPECT_FALSE(asha.lastMatch.value("result", false));
    std::map<std::string, std::vector<int>> board = BoardAllAgreeOn(table);
    EXPECT_EQ(board.size(), 2u) << "the two left at the table agree on its board";
    EXPECT_FALSE(board.count(meena.userId));
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(OnlineTable::BoardDifferences(table.At(i)), std::vector<std::string>{})
            << OnlineTable::Joined(table.At(i).warnings);

    // His game goes on to the main menu, where nothing more is offered: the table is forgotten.
    EXPECT_TRUE(journey::ReachMainMenu(*meena.client));
    EXPECT_EQ(meena.client->MessageText(), "");
    EXPECT_EQ(table.WalletOf(meena.userId).main, "90");
    EXPECT_EQ(table.WalletOf(meena.userId).win, "0");
}

}  // namespace
