#include "OnlineMatchFixture.h"

#include "dice/DiceProof.h"
#include "dice/DiceSeed.h"
#include "dice/DiceStream.h"
#include "match/WinningScreenManager.h"
#include "platform/Button.h"

namespace {

using platform::Json;

ReportSeat Human(const std::string& userId, std::array<int, 4> positions = {}) {
    ReportSeat seat;
    seat.userId = userId;
    seat.userName = "Player" + userId;
    seat.positions = positions;
    return seat;
}

ReportSeat Bot(const std::string& userId) {
    ReportSeat seat = Human(userId);
    seat.isBot = true;
    seat.userName = "CPU_" + userId;
    return seat;
}

ReportSeat OnTurn(ReportSeat seat, int dice) {
    seat.isTurn = true;
    seat.nextDice = dice;
    return seat;
}

class OnlineMatchTest : public OnlineMatchFixture {
protected:
    // A two-player match seated with the user on turn or the opponent, as the case needs.
    void StartTwoPlayers(BoardColors color = BoardColors::BLUE) {
        Connect(2, color);
        Report({OnTurn(Human(UserId), 3), Human("30")});
        // The board is uncovered a second after seating.
        Advance(1.1);
        ASSERT_EQ(SeatOf(UserId), 0);
        ASSERT_EQ(SeatOf("30"), 2);
    }
};

struct SeatingCase {
    const char* name;
    std::vector<std::string> participants;
    std::array<const char*, 4> seats;  // the user id each seat shows, "" for a removed seat
};

class OnlineSeatingTest : public OnlineMatchTest, public ::testing::WithParamInterface<SeatingCase> {};

// Every client seats the server's list round the board from its own seat, the user at the bottom; three
// players leave the gap after the third in list order, so all clients agree on who follows whom.
TEST_P(OnlineSeatingTest, TheStartReportSeatsTheListRoundTheBoardFromTheUser) {
    const SeatingCase& c = GetParam();
    Connect(static_cast<int>(c.participants.size()), BoardColors::GREEN);
    std::vector<ReportSeat> seats;
    for (const std::string& id : c.participants) seats.push_back(Human(id));
    seats[0] = OnTurn(seats[0], 2);
    Report(seats);
    Advance(0.3);

    for (int seat = 0; seat < 4; ++seat) {
        PlayerScript* player = manager->GetAllPlayers()[static_cast<std::size_t>(seat)];
        SCOPED_TRACE("seat " + std::to_string(seat));
        if (std::string(c.seats[seat]).empty()) {
            EXPECT_EQ(player, nullptr);
            continue;
        }
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetPlayerData().userId, c.seats[seat]);
        EXPECT_EQ(player->GetPlayerData().boardColor, static_cast<BoardColors>((2 + seat) % 4));
    }
    EXPECT_EQ(Match().tableId, TableId);
    EXPECT_EQ(SocketController::instance->GetTableId(), TableId);
    ASSERT_EQ(Match().playerDetails.size(), c.participants.size());
    for (std::size_t i = 0; i < c.participants.size(); ++i)
        EXPECT_EQ(Match().playerDetails[i].userId, c.participants[i]);
    EXPECT_EQ(SocketController::instance->GetSocketState(), SocketState::Game_Running);
}

INSTANTIATE_TEST_SUITE_P(Players, OnlineSeatingTest,
                         ::testing::Values(SeatingCase{"TwoUserSecond", {"30", "12"}, {"12", "", "30", ""}},
                                           SeatingCase{"TwoUserFirst", {"12", "30"}, {"12", "", "30", ""}},
                                           SeatingCase{"ThreeUserFirst", {"12", "30", "31"}, {"12", "30", "31", ""}},
                                           SeatingCase{"ThreeUserSecond", {"30", "12", "31"}, {"12", "31", "", "30"}},
                                           SeatingCase{"ThreeUserThird", {"30", "31", "12"}, {"12", "", "30", "31"}},
                                           SeatingCase{
                                               "FourUserThird", {"30", "31", "12", "32"}, {"12", "32", "30", "31"}}),
                         [](const ::testing::TestParamInfo<SeatingCase>& info) { return info.param.name; });

TEST_F(OnlineMatchTest, ReportsWhileTheTableFillsSeatNothingAndTheStartReportSeatsOnce) {
    Connect(2);
    Report({Human(UserId)}, false);
    Advance(0.3);
    EXPECT_EQ(SeatOf(UserId), -1);
    EXPECT_FALSE(manager->isBoardInitialised);

    Report({OnTurn(Human(UserId), 3), Human("30")});
    Advance(0.3);
    ASSERT_EQ(SeatOf("30"), 2);
    PlayerScript* opponent = &Seat(2);
    // A later report of the running match (it says isStart too) seats nothing again.
    Report({Human(UserId), OnTurn(Human("30"), 4)});
    Advance(0.3);
    EXPECT_EQ(&Seat(2), opponent);
    EXPECT_EQ(Match().playerDetails.size(), 2u);
}

// The server announces the face; the user's tap shows it and sends the roll, and a forced move goes by
// itself and is sent too.
TEST_F(OnlineMatchTest, TheUsersRollShowsTheAnnouncedFaceAndTheForcedMoveIsSent) {
    Connect(2);
    Report({OnTurn(Human(UserId), 6), Human("30")});
    Advance(1.1);
    ASSERT_TRUE(Dice(0).IsDiceRollAvailable());
    EXPECT_FALSE(Dice(2).IsDiceRollAvailable());

    TapDice(0);
    ASSERT_TRUE(RunUntil([&] { return Pos(0, 0) == 1; }, 5));
    RunUntilTokensRest();
    Advance(0.5);

    std::vector<Json> rolls = Sent("diceRoll");
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_EQ(rolls[0]["diceNumber"], 6);
    EXPECT_EQ(rolls[0]["tableId"], TableId);
    EXPECT_EQ(rolls[0]["userId"], UserId);
    EXPECT_EQ(PictureOf(&Dice(0).GetNode()), "Dices/BLUEDice/6");
    std::vector<Json> moves = Sent("moveToken");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["tokenIndex"], 0);
    EXPECT_EQ(moves[0]["status"], "active");
    EXPECT_EQ(moves[0]["tableId"], TableId);
    // The roll leaves before the move.
    EXPECT_LT(std::find_if(server->emitted.begin(), server->emitted.end(),
                           [](const std::string& line) { return line.find("diceRoll") != std::string::npos; }),
              std::find_if(server->emitted.begin(), server->emitted.end(),
                           [](const std::string& line) { return line.find("moveToken") != std::string::npos; }));
}

TEST_F(OnlineMatchTest, WithAChoiceNothingMovesUntilTheUserTapsAndTheTappedTokenIsSent) {
    Connect(2);
    Report({OnTurn(Human(UserId, {5, 12, 0, 0}), 2), Human("30")});
    Advance(1.1);
    ASSERT_EQ(Pos(0, 0), 5);
    ASSERT_EQ(Pos(0, 1), 12);
    TapDice(0);
    Advance(1.0);
    EXPECT_TRUE(IsOffered(0, 0));
    EXPECT_TRUE(IsOffered(0, 1));
    EXPECT_TRUE(Sent("moveToken").empty());
    // A tap on the opponent's token does nothing.
    TapToken(2, 0);
    EXPECT_TRUE(Sent("moveToken").empty());

    TapToken(0, 1);
    RunUntilTokensRest();
    Advance(0.5);
    EXPECT_EQ(Pos(0, 1), 14);
    std::vector<Json> moves = Sent("moveToken");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["tokenIndex"], 1);
    EXPECT_FALSE(IsOffered(0, 0)) << "after the first tap nothing is offered";
}

// A cut takes the user's roll and move with it before the server read them. The report after the rejoin
// still names that turn, so the two go again, once each and naming the turn, and the server plays it: the
// turn is not left to run out.
TEST_F(OnlineMatchTest, ARollAndMoveLostInACutGoAgainAfterTheRejoinAndTheTurnIsPlayed) {
    Connect(2);
    ReportSeat user = OnTurn(Human(UserId, {5, 0, 0, 0}), 2);
    user.diceCommitment = std::string(64, 'a');
    user.diceRoll = 7;
    Report({user, Human("30")});
    Advance(1.1);
    TapDice(0);
    ASSERT_TRUE(RunUntil([&] { return Sent("moveToken").size() == 1; }, 5));
    server->Newest()->Drop();
    Advance(0.1);
    ASSERT_NE(server->Newest(), nullptr);
    server->Newest()->Connect();
    ASSERT_TRUE(RunUntil([&] { return !Sent("userReconnect").empty(); }, 3));
    EXPECT_EQ(Sent("diceRoll").size(), 1u) << "nothing goes before the report after the rejoin";
    ServerSends("userReconnectMsg", "Reconnect Success");
    Report({user, Human("30")});
    ASSERT_TRUE(RunUntil([&] { return Sent("moveToken").size() == 2; }, 3));

    ReportSeat opponent = OnTurn(Human("30"), 4);
    opponent.diceCommitment = user.diceCommitment;
    opponent.diceRoll = 8;
    user = Human(UserId, {7, 0, 0, 0});
    user.diceCommitment = opponent.diceCommitment;
    Report({user, opponent});
    Advance(3.0);
    EXPECT_EQ(Pos(0, 0), 7);
    const std::vector<Json> rolls = Sent("diceRoll");
    const std::vector<Json> moves = Sent("moveToken");
    ASSERT_EQ(rolls.size(), 2u);
    ASSERT_EQ(moves.size(), 2u);
    for (const Json& play : {rolls[0], rolls[1], moves[0], moves[1]}) EXPECT_EQ(play["diceRoll"], 7) << play.dump();
    EXPECT_EQ(moves[1]["tokenIndex"], 0);
    EXPECT_TRUE(Logged("sending \"moveToken\" again"));
}

struct LostPlayCase {
    const char* name;
    std::array<int, 4> positions;  // the user's tokens; with dice 2, token 1 at 12 gives him a choice
    bool isMoveSent;               // the move went with the roll before the cut
};

class OnlineLostPlayTest : public OnlineMatchTest, public ::testing::WithParamInterface<LostPlayCase> {};

// The report after the rejoin still names the turn whose roll (and move) go again: the game goes on with the
// turn as the user played it. Offered again, the dice and the tokens would take a second roll and move that
// the server refuses, and the board would take his move back until the next turn's report.
TEST_P(OnlineLostPlayTest, AfterTheRejoinTheTurnWhosePlaysGoAgainGoesOnAsTheUserPlayedIt) {
    const LostPlayCase& c = GetParam();
    Connect(2);
    ReportSeat user = OnTurn(Human(UserId, c.positions), 2);
    user.diceCommitment = std::string(64, 'a');
    user.diceRoll = 7;
    Report({user, Human("30")});
    Advance(1.1);
    TapDice(0);
    ASSERT_TRUE(RunUntil([&] { return Sent(c.isMoveSent ? "moveToken" : "diceRoll").size() == 1; }, 5));
    RunUntilTokensRest();
    server->Newest()->Drop();
    Advance(0.1);
    ASSERT_NE(server->Newest(), nullptr);
    server->Newest()->Connect();
    ASSERT_TRUE(RunUntil([&] { return !Sent("userReconnect").empty(); }, 3));
    ServerSends("userReconnectMsg", "Reconnect Success");
    Report({user, Human("30")});
    ASSERT_TRUE(RunUntil([&] { return Sent("diceRoll").size() == 2; }, 3));
    Advance(2.0);

    EXPECT_FALSE(Dice(0).IsDiceRollAvailable()) << "the dice is not offered again";
    EXPECT_EQ(Pos(0, 0), c.isMoveSent ? 7 : 5) << "the user's move stays on the board";
    if (!c.isMoveSent) {
        EXPECT_TRUE(IsOffered(0, 0));
        ASSERT_TRUE(IsOffered(0, 1)) << "the choice waits for the user";
        TapToken(0, 1);
        RunUntilTokensRest();
        Advance(0.5);
        EXPECT_EQ(Pos(0, 1), 14);
    }
    EXPECT_EQ(Sent("diceRoll").size(), 2u);
    const std::vector<Json> moves = Sent("moveToken");
    ASSERT_EQ(moves.size(), c.isMoveSent ? 2u : 1u) << "one move of the user's, sent again if the cut took it";
    for (const Json& move : moves) {
        EXPECT_EQ(move["tokenIndex"], c.isMoveSent ? 0 : 1);
        EXPECT_EQ(move["diceRoll"], 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, OnlineLostPlayTest,
                         ::testing::Values(LostPlayCase{"AfterTheForcedMove", {5, 0, 0, 0}, true},
                                           LostPlayCase{"BeforeTheUsersChoice", {5, 12, 0, 0}, false}),
                         [](const ::testing::TestParamInfo<LostPlayCase>& info) { return info.param.name; });

// A human opponent's dice shows the face the report announced; a computer's shows the relayed one.
TEST_F(OnlineMatchTest, AnOpponentsRollShowsTheAnnouncedFaceForAHumanAndTheRelayedOneForABot) {
    Connect(4);
    Report({Human(UserId), OnTurn(Human("30"), 5), Bot("-1"), Human("31")});
    Advance(0.3);
    ServerSends("diceResult", Json{{"userId", "30"}, {"diceNumber", 2}});
    Advance(1.0);
    EXPECT_EQ(PictureOf(&Dice(SeatOf("30")).GetNode()),
              "Dices/" + std::string(BoardColorName(static_cast<BoardColors>(SeatOf("30")))) + "Dice/5");

    Report({Human(UserId), Human("30"), OnTurn(Bot("-1"), 5), Human("31")});
    Advance(0.3);
    ServerSends("diceResult", Json{{"userId", "-1"}, {"diceNumber", 2}});
    Advance(1.0);
    EXPECT_EQ(PictureOf(&Dice(SeatOf("-1")).GetNode()),
              "Dices/" + std::string(BoardColorName(static_cast<BoardColors>(SeatOf("-1")))) + "Dice/2");
}

struct IgnoredEventCase {
    const char* name;
    const char* event;
    Json payload;
    const char* logged;  // a line the client logs, or ""
};

class OnlineIgnoredEventTest : public OnlineMatchTest, public ::testing::WithParamInterface<IgnoredEventCase> {};

// Rolls and moves that cannot be played leave the board and every dice as they were.
TEST_P(OnlineIgnoredEventTest, LeavesTheBoardAndTheDiceAsTheyWere) {
    const IgnoredEventCase& c = GetParam();
    StartTwoPlayers();
    Report({Human(UserId, {3, 0, 0, 0}), OnTurn(Human("30", {0, 7, 0, 0}), 4)});
    Advance(0.3);
    platform::PictureRef userFace = Dice(0).ShownPicture();
    platform::PictureRef opponentFace = Dice(2).ShownPicture();

    ServerSends(c.event, c.payload);
    Advance(2.0);
    EXPECT_EQ(Pos(0, 0), 3);
    EXPECT_EQ(Pos(2, 1), 7);
    for (int tokenId : {0, 2, 3}) EXPECT_EQ(Pos(2, tokenId), 0);
    EXPECT_EQ(Dice(0).ShownPicture(), userFace);
    EXPECT_EQ(Dice(2).ShownPicture(), opponentFace);
    EXPECT_FALSE(Dice(2).IsDiceAnimationRunning());
    if (std::string(c.logged).empty()) return;
    EXPECT_TRUE(Logged(c.logged));
}

INSTANTIATE_TEST_SUITE_P(
    Events, OnlineIgnoredEventTest,
    ::testing::Values(
        IgnoredEventCase{"OwnRoll", "diceResult", Json{{"userId", "12"}, {"diceNumber", 4}}, ""},
        IgnoredEventCase{"OwnRollAsNumber", "diceResult", Json{{"userId", 12}, {"diceNumber", 4}}, ""},
        IgnoredEventCase{"FaceZero", "diceResult", Json{{"userId", "30"}, {"diceNumber", 0}},
                         "Unexpected Dice Number found = -1"},
        IgnoredEventCase{"FaceSeven", "diceResult", Json{{"userId", "30"}, {"diceNumber", 7}},
                         "Unexpected Dice Number found = 6"},
        IgnoredEventCase{"RollOfNobodySeated", "diceResult", Json{{"userId", "99"}, {"diceNumber", 4}}, ""},
        IgnoredEventCase{"OwnMove", "moveTokenResult", Json{{"userId", "12"}, {"tokenIndex", 0}, {"diceNum", 4}}, ""},
        IgnoredEventCase{"MoveWithFaceSeven", "moveTokenResult",
                         Json{{"userId", "30"}, {"tokenIndex", 1}, {"diceNum", 7}}, ""},
        IgnoredEventCase{"MoveOfTokenFive", "moveTokenResult",
                         Json{{"userId", "30"}, {"tokenIndex", 5}, {"diceNum", 4}}, ""},
        IgnoredEventCase{"MoveOfNobodySeated", "moveTokenResult",
                         Json{{"userId", "99"}, {"tokenIndex", 1}, {"diceNum", 4}}, ""}),
    [](const ::testing::TestParamInfo<IgnoredEventCase>& info) { return info.param.name; });

// The relayed move walks the opponent's token and captures where the rules say, as on the server.
TEST_F(OnlineMatchTest, AnOpponentsRelayedMoveWalksItsTokenAndCapturesTheUsersToken) {
    StartTwoPlayers();
    // The opponent (offset 26) at local 20 stands on global 46; three steps take it to global 49, where the
    // user's token stands at local 49, which is not safe.
    Report({Human(UserId, {49, 0, 0, 0}), OnTurn(Human("30", {0, 0, 20, 0}), 3)});
    Advance(0.3);
    ASSERT_EQ(Pos(2, 2), 20);
    ServerSends("diceResult", Json{{"userId", "30"}, {"diceNumber", 3}});
    Advance(0.5);
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 2}, {"diceNum", 3}});
    ASSERT_TRUE(RunUntil([&] { return Pos(2, 2) == 23; }, 5));
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(0, 0), 0) << "the user's token went home to its yard";
    EXPECT_EQ(Seat(2).GetDiceResult(), DiceNumber::THREE);
    EXPECT_TRUE(Sent("moveToken").empty()) << "a replayed move is not sent back";
}

// A six gives the opponent another turn at once; his next move can come while his token still walks the
// last one. It waits for that walk, then plays: no relayed move is lost.
TEST_F(OnlineMatchTest, ARelayedMoveOfATokenStillWalkingPlaysAfterTheWalk) {
    StartTwoPlayers();
    Report({Human(UserId), OnTurn(Human("30", {10, 0, 0, 0}), 6)});
    Advance(0.3);
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 0}, {"diceNum", 6}});
    ASSERT_TRUE(Token(2, 0).IsTokenMoving());
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 0}, {"diceNum", 2}});
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(2, 0), 18) << "both moves played, one after the other";
    EXPECT_FALSE(Logged("cannot move"));
}

// A report counts every move relayed before it. A move still waiting for another token's walk when the
// report corrects the board has already been counted there: it plays once, not on top of the correction.
TEST_F(OnlineMatchTest, ARelayedMoveStillWaitingWhenTheReportCorrectsTheBoardPlaysOnlyOnce) {
    StartTwoPlayers();
    Report({Human(UserId), OnTurn(Human("30", {10, 5, 0, 0}), 6)});
    Advance(0.3);
    ForgetLogs();
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 0}, {"diceNum", 6}});
    Report({Human(UserId), OnTurn(Human("30", {16, 5, 0, 0}), 2)});
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 1}, {"diceNum", 2}});
    Report({OnTurn(Human(UserId), 3), Human("30", {16, 7, 0, 0})});
    Advance(0.3);
    ASSERT_TRUE(Token(2, 0).IsTokenMoving()) << "the correction came while the first walk went on";
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(2, 0), 16);
    EXPECT_EQ(Pos(2, 1), 7) << "the waiting move played once";
    Report({OnTurn(Human(UserId), 3), Human("30", {16, 7, 0, 0})});
    Advance(0.3);
    EXPECT_FALSE(Logged("the board differs"));
}

// The report naming the user counts the opponent's move relayed before it. While that move still walks on
// the user's board, his turn waits: his move is planned where the walk has ended and captures there, as the
// server's does.
TEST_F(OnlineMatchTest, TheUsersTurnStartsOnceTheOpponentsRelayedMoveHasWalked) {
    StartTwoPlayers();
    // The opponent (offset 26) walks six from local 17 (global 43) to 23 (global 49); the user's token at 46
    // then moves three onto it, a square that is not safe.
    Report({Human(UserId, {46, 0, 0, 0}), OnTurn(Human("30", {0, 0, 17, 0}), 6)});
    Advance(0.3);
    ForgetLogs();
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 2}, {"diceNum", 6}});
    Report({OnTurn(Human(UserId, {46, 0, 0, 0}), 3), Human("30", {0, 0, 23, 0})});
    ASSERT_TRUE(Token(2, 2).IsTokenMoving());
    bool isRollOfferedDuringTheWalk = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            isRollOfferedDuringTheWalk |= Dice(0).IsDiceRollAvailable() && Seat(2).IsMovingAnyToken();
            return Dice(0).IsDiceRollAvailable();
        },
        5));
    EXPECT_FALSE(isRollOfferedDuringTheWalk);
    EXPECT_EQ(Pos(2, 2), 23);

    TapDice(0);
    ASSERT_TRUE(RunUntil([&] { return Pos(0, 0) == 49; }, 5));
    ASSERT_TRUE(RunUntilTokensRest());
    EXPECT_EQ(Pos(2, 2), 0) << "the user's move captured the token where its walk ended";
    Report({OnTurn(Human(UserId, {49, 0, 0, 0}), 2), Human("30")});
    Advance(0.5);
    EXPECT_FALSE(Logged("the board differs"));
}

struct TurnWaitCase {
    const char* name;
    int relayedMoves;         // sixes of the opponent's token, relayed one after the other
    bool isSupersededSoon;    // a report naming the opponent follows while they walk
    bool isUsersTurnStarted;  // the user's roll is offered in the end
};

class OnlineTurnWaitTest : public OnlineMatchTest, public ::testing::WithParamInterface<TurnWaitCase> {};

// The user's turn waits for the opponents' walks only so long, as the server's turn timer runs meanwhile; a
// newer report that names another seat ends the wait with no turn started.
TEST_P(OnlineTurnWaitTest, TheUsersTurnWaitsForRelayedWalksBoundedAndANewerReportEndsTheWait) {
    const TurnWaitCase& c = GetParam();
    StartTwoPlayers();
    Report({Human(UserId, {3, 0, 0, 0}), OnTurn(Human("30", {0, 0, 1, 0}), 6)});
    Advance(0.3);
    for (int move = 0; move < c.relayedMoves; ++move)
        ASSERT_TRUE(server->Newest()->Send(
            "moveTokenResult",
            platform::WriteJson(Json::array({Json{{"userId", "30"}, {"tokenIndex", 2}, {"diceNum", 6}}}))));
    Advance(c.relayedMoves * (SocketController::RESPONSE_READ_DELAY + 0.01));
    const double reportedAt = environment->Scheduler().NowSeconds();
    Report({OnTurn(Human(UserId, {3, 0, 0, 0}), 2), Human("30", {0, 0, 1 + 6 * c.relayedMoves, 0})});
    if (c.isSupersededSoon) Report({Human(UserId, {3, 0, 0, 0}), OnTurn(Human("30", {0, 0, 13, 0}), 4)});

    bool isRollOfferedDuringTheWalk = false;
    bool isStarted = RunUntil(
        [&] {
            isRollOfferedDuringTheWalk |= Dice(0).IsDiceRollAvailable() && Seat(2).IsMovingAnyToken();
            return Dice(0).IsDiceRollAvailable();
        },
        8);
    EXPECT_EQ(isStarted, c.isUsersTurnStarted);
    if (!c.isUsersTurnStarted) {
        EXPECT_EQ(manager->GetCurrentPlayer(), &Seat(2));
        return;
    }
    EXPECT_TRUE(isRollOfferedDuringTheWalk) << "the walks went on past the wait";
    EXPECT_GE(environment->Scheduler().NowSeconds() - reportedAt, InGameManager::RELAYED_MOVES_WAIT_LIMIT);
}

INSTANTIATE_TEST_SUITE_P(Waits, OnlineTurnWaitTest,
                         ::testing::Values(TurnWaitCase{"WalksLongerThanTheWait", 4, false, true},
                                           TurnWaitCase{"SupersededWhileWalking", 1, true, false}),
                         [](const ::testing::TestParamInfo<TurnWaitCase>& info) { return info.param.name; });

TEST_F(OnlineMatchTest, ReportsCorrectTheBoardAndTellWhenItDifferedAtRest) {
    StartTwoPlayers();
    Report({Human(UserId, {0, 0, 0, 0}), OnTurn(Human("30", {0, 0, 0, 0}), 3)});
    Advance(0.3);
    EXPECT_FALSE(Logged("the board differs"));

    Report({Human(UserId, {10, -1, 0, 57}), OnTurn(Human("30", {0, 33, 0, 0}), 3)});
    Advance(0.3);
    EXPECT_EQ(Pos(0, 0), 10);
    EXPECT_EQ(Pos(0, 1), 0);
    EXPECT_EQ(Pos(0, 3), 57);
    EXPECT_EQ(Pos(2, 1), 33);
    EXPECT_TRUE(Logged("the board differs from the table's report: user 12 token 0 at 0, reported 10;"));
}

// A table joined while it runs (the user resumes it after his game was killed) is seated from its start
// report with every token where the server has it, at once: the board never shows the yards first.
TEST_F(OnlineMatchTest, AResumedTableIsSeatedWithItsTokensWhereTheServerHasThem) {
    Connect(2);
    Report({Human(UserId, {10, 0, 0, 57}), OnTurn(Human("30", {0, 33, 4, 0}), 3)});
    Advance(0.05);
    ASSERT_TRUE(manager->isBoardInitialised);
    EXPECT_EQ(Pos(0, 0), 10);
    EXPECT_EQ(Pos(0, 3), 57);
    EXPECT_EQ(Pos(2, 1), 33);
    EXPECT_EQ(Pos(2, 2), 4);
    Advance(1.0);
    EXPECT_FALSE(Logged("the board differs")) << "the seating is no move played differently";
    EXPECT_EQ(Pos(0, 0), 10);
}

// The report that ends the match names nobody on turn; a device that missed the last move (its connection
// was cut) still shows the final board with the result.
TEST_F(OnlineMatchTest, TheFinalReportPutsTheBoardWhereTheServerHasIt) {
    StartTwoPlayers();
    ReportSeat winner = Human("30", {57, 57, 57, 57});
    winner.isWin = true;
    Report({Human(UserId, {12, 0, 0, 0}), winner});
    Advance(0.3);
    EXPECT_EQ(Pos(0, 0), 12);
    for (int tokenId = 0; tokenId < 4; ++tokenId) EXPECT_EQ(Pos(2, tokenId), 57);
    EXPECT_EQ(manager->GetCurrentPlayer(), &Seat(0)) << "the turn does not change";
}

// The result stops every walk on the board. The winner's last moves, relayed one right after the other,
// may still walk when it opens: the board it shows is the final report's all the same.
TEST_F(OnlineMatchTest, TheResultShowsTheFinalBoardWhileTheWinnersLastMovesStillWalk) {
    StartTwoPlayers();
    Report({Human(UserId, {12, 0, 0, 0}), OnTurn(Human("30", {57, 51, 51, 52}), 6)});
    Advance(0.3);
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 1}, {"diceNum", 6}});
    Report({Human(UserId, {12, 0, 0, 0}), OnTurn(Human("30", {57, 57, 51, 52}), 6)});
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 2}, {"diceNum", 6}});
    Report({Human(UserId, {12, 0, 0, 0}), OnTurn(Human("30", {57, 57, 57, 52}), 5)});
    ServerSends("moveTokenResult", Json{{"userId", "30"}, {"tokenIndex", 3}, {"diceNum", 5}});
    ReportSeat winner = Human("30", {57, 57, 57, 57});
    winner.isWin = true;
    Report({Human(UserId, {12, 0, 0, 0}), winner});
    bool wasWalking = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Ui().IsScreenActive(InGameScreens::WinnerScreen)) return true;
            wasWalking = AnyTokenMoving();
            return false;
        },
        3));
    ASSERT_TRUE(wasWalking) << "a walk went on until the result opened";
    EXPECT_TRUE(manager->IsGameEnded());
    EXPECT_EQ(Pos(0, 0), 12);
    for (int tokenId = 0; tokenId < 4; ++tokenId) EXPECT_EQ(Pos(2, tokenId), 57) << tokenId;
}

TEST_F(OnlineMatchTest, APlayerReportedGoneIsOutForGoodAndNeverOnTurn) {
    Connect(4);
    Report({OnTurn(Human(UserId), 3), Human("30", {12, 0, 0, 0}), Human("31"), Human("32")});
    Advance(0.3);
    int gone = SeatOf("30");
    ReportSeat left = Human("30", {12, 0, 0, 0});
    left.status = "Left";
    Report({Human(UserId), left, OnTurn(Human("31"), 4), Human("32")});
    Advance(0.3);
    EXPECT_TRUE(Seat(gone).IsLeft());
    EXPECT_EQ(Pos(gone, 0), 0);
    EXPECT_TRUE(Seat(gone).GetPlayerUI() != nullptr);
    EXPECT_TRUE(Seat(gone).GetNode().Find("Left_Image")->IsActiveSelf());
    Report({Human(UserId), left, OnTurn(Human("31"), 2), Human("32")});
    Advance(0.3);
    ASSERT_NE(manager->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(manager->GetCurrentPlayer()->GetPlayerData().userId, "31");
    EXPECT_EQ(Pos(gone, 0), 0) << "the correction leaves the gone seat's tokens out of play";
}

TEST_F(OnlineMatchTest, LivesShowTheReportedCount) {
    StartTwoPlayers();
    ReportSeat opponent = OnTurn(Human("30"), 3);
    opponent.lives = 2.0;
    ReportSeat user = Human(UserId);
    user.lives = 0.9;
    Report({user, opponent});
    Advance(0.3);
    auto lives = [&](int seat) {
        std::vector<std::string> shown;
        for (const auto& life : Seat(seat).GetPlayerUI()->Find("Life_Container")->Children())
            shown.push_back(PictureOf(life.get()));
        return shown;
    };
    EXPECT_EQ(lives(2), (std::vector<std::string>{"Life/Full", "Life/Full", "Life/Empty"}));
    EXPECT_EQ(lives(0), (std::vector<std::string>{"Life/Empty", "Life/Empty", "Life/Empty"}));
}

struct CountdownCase {
    double seconds;
    double fill;
    bool isDiceHidden;
};

class OnlineCountdownTest : public OnlineMatchTest, public ::testing::WithParamInterface<CountdownCase> {};

// The bar shows three seconds less than the server's count over 17 seconds, and the dice goes in the last
// seconds so that a roll never races the server's time-out.
TEST_P(OnlineCountdownTest, TheTurnTimerShowsTheServersCountLessThreeSeconds) {
    StartTwoPlayers();
    ASSERT_TRUE(Dice(0).IsDiceRollAvailable());
    ServerSends("rollDiceTimer", Json(GetParam().seconds));
    const platform::Image* bar = Seat(0).GetPlayerUI()->Find("Timer/Bar")->GetComponent<platform::Image>();
    EXPECT_NEAR(bar->FillAmount(), GetParam().fill, 1e-6);
    EXPECT_EQ(Dice(0).IsDiceRollAvailable(), !GetParam().isDiceHidden);
    EXPECT_EQ(Dice(0).GetNode().IsActiveSelf(), !GetParam().isDiceHidden);
    EXPECT_EQ(Seat(0).turnRemainingTime, static_cast<int>(std::max(0.0, GetParam().seconds - 3)));
}

INSTANTIATE_TEST_SUITE_P(Counts, OnlineCountdownTest,
                         ::testing::Values(CountdownCase{2.5, 0, true}, CountdownCase{4.0, 1.0 / 17, true},
                                           CountdownCase{10.0, 7.0 / 17, false}, CountdownCase{20.0, 1.0, false}));

TEST_F(OnlineMatchTest, TheWinnerReportOpensTheResultTwoSecondsLaterWithTheFeeLost) {
    Connect(2, BoardColors::BLUE, true);
    Report({OnTurn(Human(UserId), 3), Human("30")});
    Advance(0.3);
    int before = environment->Game().GetPlayerProgressData().Counter(GameMode::ONLINE, MatchCounters::QuickLose);
    ReportSeat winner = Human("30");
    winner.isWin = true;
    Report({OnTurn(Human(UserId), 3), winner});
    Advance(1.5);
    EXPECT_FALSE(Ui().IsScreenActive(InGameScreens::WinnerScreen));
    Report({Human(UserId), winner});
    Advance(0.6);
    ScreenScript* result = Ui().GetScreen(InGameScreens::WinnerScreen);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Match().winnersList, std::vector<std::string>{"30"}) << "a winner reported twice counts once";
    EXPECT_EQ(TextOf(result->GetNode().Find("Card/Message")), "You Lose");
    EXPECT_EQ(TextOf(result->GetNode().Find("Card/OnlineMode/Profile/Coins")), "-10.00");
    EXPECT_FALSE(result->GetNode().Find("Card/OnlineMode/Profile/Crwon")->IsActiveSelf());
    EXPECT_EQ(environment->Game().GetPlayerProgressData().Counter(GameMode::ONLINE, MatchCounters::QuickLose),
              before + 1);
    EXPECT_TRUE(manager->IsGameEnded());
    EXPECT_EQ(SocketController::instance->GetSocketState(), SocketState::NULL_);
    Advance(3.0);
    EXPECT_EQ(Ui().GetScreen(InGameScreens::WinnerScreen), result) << "one result screen only";
}

TEST_F(OnlineMatchTest, TheUsersWinShowsTheCrownAndThePrize) {
    StartTwoPlayers();
    ReportSeat user = Human(UserId);
    user.isWin = true;
    Report({user, Human("30")});
    Advance(2.5);
    ScreenScript* result = Ui().GetScreen(InGameScreens::WinnerScreen);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(TextOf(result->GetNode().Find("Card/Message")), "You win");
    EXPECT_EQ(TextOf(result->GetNode().Find("Card/OnlineMode/Profile/Coins")), "+18.00");
    EXPECT_TRUE(result->GetNode().Find("Card/OnlineMode/Profile/Crwon")->IsActiveSelf());

    Advance(1.0);
    result->GetNode().Find("Card/back")->GetComponent<platform::Button>()->Click();
    Advance(3.5);
    EXPECT_EQ(environment->Game().GetSceneName(), GameScenes::MainMenu) << "back leaves the match";
}

// A table's dice as the server would make them for the user and seat "30": a fixed seed, the user's own
// client seed, the reports' dice members and the proof of the first rolls.
struct MatchDice {
    // The fixture's table.
    static constexpr const char* kTableId = "4711";

    explicit MatchDice(const std::string& ownSeed)
        : seed(Bytes()), clientSeeds{ownSeed, "b7"}, stream(seed, kTableId, clientSeeds) {}

    static dice::DiceSeed::Bytes Bytes() {
        dice::DiceSeed::Bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(7 * i + 1);
        return bytes;
    }
    // The seat as a report of roll `roll` shows it.
    ReportSeat With(ReportSeat seat, long long roll) const {
        seat.diceCommitment = seed.Commitment();
        seat.diceRoll = seat.isTurn ? roll : -1;
        return seat;
    }
    // The reveal of rolls 0 (the user's) and 1 (the opponent's) as the stream gives them.
    dice::DiceProof Proof() const {
        return {kTableId,
                "finished",
                seed.Commitment(),
                seed.Hex(),
                {"12", "30"},
                clientSeeds,
                {{0, 0, 0, stream.Face(0)}, {1, 1, 1, stream.Face(1)}}};
    }
    static Json Event(const dice::DiceProof& proof) { return Json::parse(proof.ToJson().dump()); }

    dice::DiceSeed seed;
    std::vector<std::string> clientSeeds;
    dice::DiceStream stream;
};

struct DiceVerdictCase {
    const char* name;
    // What goes wrong between the faces the reports announce and the reveal.
    enum class Fault { None, FaceChangedInTheProof, FaceAnnouncedOtherwise, RevealBeforeTheEnd, NoReveal } fault;
    const char* expected;
    bool isVerified;
};

class OnlineDiceVerdictTest : public OnlineMatchTest, public ::testing::WithParamInterface<DiceVerdictCase> {
protected:
    // The result screen's dice line.
    const platform::Node* DiceLine() {
        ScreenScript* result = Ui().GetScreen(InGameScreens::WinnerScreen);
        return result ? result->GetNode().Find("Card/OnlineMode/Dice") : nullptr;
    }
};

// The reports commit to the seed and announce two faces of its stream; the reveal after the winner is
// checked against them and the result screen says how it went.
TEST_P(OnlineDiceVerdictTest, TheResultScreenSaysWhetherTheRevealHoldsTheFacesSeen) {
    using Fault = DiceVerdictCase::Fault;
    const DiceVerdictCase& c = GetParam();
    Connect(2, BoardColors::BLUE, true);
    const std::string ownSeed = SocketController::instance->GetClientSeed();
    ASSERT_EQ(ownSeed.size(), 32u);
    const MatchDice table(ownSeed);
    const int second = table.stream.Face(1);
    const std::string wrongFace = std::to_string(second % 6 + 1);
    const int announcedSecond = c.fault == Fault::FaceAnnouncedOtherwise ? second % 6 + 1 : second;
    Report({table.With(OnTurn(Human(UserId), table.stream.Face(0)), 0), table.With(Human("30"), 0)});
    Advance(1.1);
    Report({table.With(Human(UserId), 1), table.With(OnTurn(Human("30"), announcedSecond), 1)});
    Advance(0.3);

    dice::DiceProof proof = table.Proof();
    if (c.fault == Fault::FaceChangedInTheProof) proof.rolls[1].face = second % 6 + 1;
    if (c.fault == Fault::RevealBeforeTheEnd) ServerSends("diceReveal", MatchDice::Event(proof));
    ReportSeat winner = table.With(Human("30"), 1);
    winner.isWin = true;
    Report({table.With(Human(UserId), 1), winner});
    if (c.fault != Fault::NoReveal) ServerSends("diceReveal", MatchDice::Event(proof));
    Advance(2.5);

    const platform::Node* line = DiceLine();
    ASSERT_NE(line, nullptr);
    std::string expected = c.expected;
    if (c.fault == Fault::FaceChangedInTheProof || c.fault == Fault::FaceAnnouncedOtherwise)
        expected += wrongFace + ", the seed gives " + std::to_string(second);
    EXPECT_EQ(TextOf(line), expected);
    const platform::Color colour = line->GetComponent<platform::Text>()->GetColor();
    EXPECT_EQ(colour.g > colour.r, c.isVerified) << "green when verified, a warning's red otherwise";
}

INSTANTIATE_TEST_SUITE_P(
    Reveals, OnlineDiceVerdictTest,
    ::testing::Values(DiceVerdictCase{"TrueReveal", DiceVerdictCase::Fault::None, "Dice verified: 2 rolls", true},
                      DiceVerdictCase{"FaceChangedInTheProof", DiceVerdictCase::Fault::FaceChangedInTheProof,
                                      "Dice not verified: roll 1 was ", false},
                      DiceVerdictCase{"FaceAnnouncedOtherwise", DiceVerdictCase::Fault::FaceAnnouncedOtherwise,
                                      "Dice not verified: roll 1 showed ", false},
                      DiceVerdictCase{"RevealBeforeTheEnd", DiceVerdictCase::Fault::RevealBeforeTheEnd,
                                      "Dice not verified: the seed was revealed before the match was over", false},
                      DiceVerdictCase{"NoReveal", DiceVerdictCase::Fault::NoReveal,
                                      "Dice not checked: the server revealed no seed", false}),
    [](const ::testing::TestParamInfo<DiceVerdictCase>& info) { return info.param.name; });

// The result screen opens as the connection is dropped: a reveal that came but still waits behind other
// events in the queue is checked first, not dropped with them.
TEST_F(OnlineDiceVerdictTest, ARevealStillQueuedWhenTheResultOpensIsChecked) {
    Connect(2, BoardColors::BLUE, true);
    const MatchDice table(SocketController::instance->GetClientSeed());
    Report({table.With(OnTurn(Human(UserId), table.stream.Face(0)), 0), table.With(Human("30"), 0)});
    Advance(1.1);
    Report({table.With(Human(UserId), 1), table.With(OnTurn(Human("30"), table.stream.Face(1)), 1)});
    Advance(0.3);
    ReportSeat winner = table.With(Human("30"), 1);
    winner.isWin = true;
    const Json finalReport = ReportOf({table.With(Human(UserId), 1), winner}, true);
    Report({table.With(Human(UserId), 1), winner});
    // Just before the result opens, the final report comes again three times (a relay repeating itself),
    // then the reveal: the pump hands over one event each 0.2 s.
    Advance(1.8);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(server->Newest()->Send("playerObject", platform::WriteJson(Json::array({finalReport}))));
    ASSERT_TRUE(
        server->Newest()->Send("diceReveal", platform::WriteJson(Json::array({MatchDice::Event(table.Proof())}))));
    Advance(0.6);
    ASSERT_TRUE(Ui().IsScreenActive(InGameScreens::WinnerScreen));
    const platform::Node* line = DiceLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(TextOf(line), "Dice verified: 2 rolls");
}

// Leaving asks the table to let go, gives the request 3 s to leave, then closes the connection and loads
// the main menu with no table left to resume.
TEST_F(OnlineMatchTest, LeavingSendsTheLeaveRequestAndClosesTheConnectionThreeSecondsLater) {
    StartTwoPlayers();
    manager->LoadMainMenu();
    Advance(0.3);
    EXPECT_EQ(Sent("leftFromTable").size(), 1u);
    EXPECT_EQ(Match().tableId, "");
    EXPECT_TRUE(server->Newest()->IsConnected());
    Advance(2.5);
    EXPECT_TRUE(server->Newest()->IsConnected());
    EXPECT_EQ(environment->Game().GetSceneName(), GameScenes::InGame);
    Advance(0.5);
    EXPECT_FALSE(server->Newest() && server->Newest()->IsConnected());
    Advance(0.1);
    EXPECT_EQ(environment->Game().GetSceneName(), GameScenes::MainMenu);
    environment->RestartGame();
    EXPECT_EQ(environment->Game().GetMatchDetails().tableId, "") << "the cleared table id was stored";
}

TEST_F(OnlineMatchTest, TheMatchStartRefreshesTheAccountOnceAndAppliesOnlyASuccess) {
    StartTwoPlayers();
    std::vector<WebRequest> logins = RequestsOf(RequestType::Login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].body, R"({"email":"9876543210"})");
    PlayerPersonalDetails& user = environment->Game().GetPlayerPersonalDetails();
    user.coins = "5";
    logins[0].answer(RequestType::Login, R"({"success":0,"result":{"availableBalance":"99"}})", false, "");
    EXPECT_EQ(user.coins, "5");
    logins[0].answer(RequestType::Login, R"({"success":1,"result":{"availableBalance":"99"}})", false, "timeout");
    EXPECT_EQ(user.coins, "5");
    logins[0].answer(RequestType::Login, R"({"success":1,"result":{"availableBalance":"99"}})", false, "");
    EXPECT_EQ(user.coins, "99");
}

}  // namespace
