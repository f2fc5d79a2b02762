// A match as the server decides it: its dice, the rules' moves, turns, lives, leaving and the money of the
// table, played through the lobby on virtual time against a real database.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "rules/MoveRules.h"
#include "tests/gameserver/MatchDriver.h"
#include "tests/server/MoneyAuditRun.h"

namespace server::game::testing {
namespace {

// Amounts are in paise: 100 rupees are 10000, so a 10-rupee fee leaves 9000.
constexpr std::int64_t kHundredRupees = 10000;

// Two players with 100 rupees each at a table of the two-player 10-rupee room, its match running.
class StartedMatch {
public:
    // The faces are queued before anybody joins, because the first one is already announced in the
    // report that starts the match. A test that passes none leaves the dice unscripted.
    explicit StartedMatch(std::initializer_list<int> firstFaces = {}) {
        asha.identity = world.Account("Asha", kHundredRupees);
        ravi.identity = world.Account("Ravi", kHundredRupees);
        asha.connection = world.Connect(asha.identity);
        ravi.connection = world.Connect(ravi.identity);
        world.Dice().Queue(firstFaces);
        world.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-2-10", 2, "10.00"));
        // This join fills the second seat and starts the match without any time being advanced, so
        // the table can be looked up right after it.
        world.Send(ravi.connection, "joinRoom", GameWorld::JoinRoom(ravi.identity, "classic-2-10", 2, "10.00"));
        table = world.Lobby().TableOf(asha.identity.accountId);
        if (!table || table->Phase() != TablePhase::Running) throw std::runtime_error("the match did not start");
        tableId = table->Terms().tableId;
        // The report is a temporary, so the id is copied into a string within the same statement;
        // the pointer from SeatOnTurn would dangle after it.
        const std::string onTurnId = SeatOnTurn(*LatestReport(world.Channel(), asha.connection))->at("userId");
        // Either player may begin, so tests address the two by role through these pointers instead
        // of assuming that asha rolls first.
        onTurn = onTurnId == IdOf(asha) ? &asha : &ravi;
        waiting = onTurn == &asha ? &ravi : &asha;
    }

    // Events carry the account id as decimal text, so ids are compared with them in this form.
    static std::string IdOf(const MatchDriver::Player& player) { return std::to_string(player.identity.accountId); }
    // Kept apart from the table, which goes once its match is settled.
    const std::string& TableId() const { return tableId; }
    // Asks the table at the time of the call, whereas onTurn keeps naming the player who began.
    // The table's seat is translated because the board has its own seat numbers.
    int BoardSeatOnTurn() const { return table->BoardSeat(table->CurrentSeat()); }

    GameWorld world;
    MatchDriver::Player asha;
    MatchDriver::Player ravi;
    // Borrowed from the lobby and set once in the constructor. A test that plays the match to its
    // end must use tableId afterwards.
    Table* table = nullptr;
    std::string tableId;
    // Both pointers refer to asha and ravi inside this same object, so a copied StartedMatch would
    // still point into the one it was copied from.
    MatchDriver::Player* onTurn = nullptr;
    MatchDriver::Player* waiting = nullptr;
};

class TwoPlayerMatch : public ::testing::Test {
protected:
    // The 4 is the single queued face, not a count. match_ has to stay declared first, since the
    // references below bind to its members while the fixture is being built.
    StartedMatch match_{4};
    GameWorld& world_ = match_.world;
    MatchDriver::Player& asha_ = match_.asha;
    MatchDriver::Player& ravi_ = match_.ravi;
    std::int64_t FirstAccount() const { return match_.asha.identity.accountId; }
    std::int64_t SecondAccount() const { return match_.ravi.identity.accountId; }
    std::string TableId() const { return match_.TableId(); }
    static std::string IdOf(const MatchDriver::Player& player) { return StartedMatch::IdOf(player); }
};

// Everything checked here was sent while the fixture was built: the report is read as asha got it,
// the two single events as ravi got them.
TEST_F(TwoPlayerMatch, TheStartReportSeatsBothPlayersAndNamesWhoRollsWhat) {
    const auto report = LatestReport(world_.Channel(), asha_.connection);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 2u);
    for (const auto& seat : *report) {
        EXPECT_EQ(seat.at("isStart"), true);
        EXPECT_EQ(seat.at("tableId"), TableId());
        EXPECT_EQ(seat.at("type"), "Real");
        EXPECT_EQ(seat.at("status"), "Active");
        EXPECT_EQ(seat.at("totalLifes"), 3);
        EXPECT_EQ(seat.at("fourToken").size(), 4u);
        EXPECT_EQ(seat.at("isWin"), false);
    }
    const auto* onTurn = SeatOnTurn(*report);
    ASSERT_NE(onTurn, nullptr);
    // The queued 4 is announced before anyone has rolled; a later diceRoll request only asks for
    // it to be played.
    EXPECT_EQ(onTurn->at("nextturndice"), 4);
    EXPECT_EQ(world_.Channel().Last(ravi_.connection, "isBotWinner")->argument, "No");
    // A turn lasts ten seconds, which the countdown and run-out tests further down build on.
    EXPECT_EQ(world_.Channel().Last(ravi_.connection, "rollDiceTimer")->argument, 10);
}

// Whatever face a client claims, the roll relayed and moved by is the one the server announced.
TEST(ServerDice, IgnoreTheValueAClientSends) {
    // The list mixes the true face, other faces, numbers no dice has, the true face as text, and
    // null. All must lead to the same roll of 6.
    const nlohmann::json claims[] = {1, 2, 5, 6, 0, 99, -3, "6", nullptr};
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.dump());
        // Each claim gets a match of its own, so that it is always the first roll that is tested.
        StartedMatch match({6});
        // The 0 is a filler, replaced on the next line because a claim need not be an integer.
        auto roll = GameWorld::DiceRoll(match.onTurn->identity, match.TableId(), 0);
        roll["diceNumber"] = claim;
        match.world.Send(match.onTurn->connection, "diceRoll", roll);
        // Read on the opponent's connection, since the roller gets no diceResult for his own roll.
        const auto relayed = match.world.Channel().Last(match.waiting->connection, "diceResult");
        ASSERT_TRUE(relayed);
        EXPECT_EQ(relayed->argument.at("diceNumber"), 6);
        EXPECT_EQ(relayed->argument.at("userId"), StartedMatch::IdOf(*match.onTurn));
        match.world.Send(match.onTurn->connection, "moveToken",
                         GameWorld::MoveToken(match.onTurn->identity, match.TableId(), 0));
        // The position is 1 and not 6, because the six is used up by leaving the yard. The seat on
        // turn is still the roller's.
        EXPECT_EQ(match.table->Board().TokenPosition(match.BoardSeatOnTurn(), 0), 1)
            << "a six brings the token out of the yard";
        EXPECT_EQ(match.world.Channel().Last(match.waiting->connection, "moveTokenResult")->argument.at("diceNum"), 6);
        EXPECT_EQ(match.world.Channel().CountOf(match.onTurn->connection, "diceResult"), 0u)
            << "the roller is not sent his own roll";
    }
}

// A request that is not the on-turn player's next step is refused, relays nothing and leaves the board,
// the turn and the announced face as they were.
TEST(MoveChecks, RequestsOutOfTurnOrAgainstTheRulesAreRefusedAndChangeNothing) {
    enum class Sender { OnTurn, Waiting };
    struct Case {
        const char* name;
        Sender sender;
        // When set, the six is played and the three rolled first, so the request meets a turn that
        // has its roll and a board with token 0 out. Otherwise the match is at its very start,
        // with the 6 announced.
        bool rollFirst;
        const char* event;
        // Used by moveToken rows only; a diceRoll request has no token.
        int tokenIndex;
        const char* expected;
    };
    // Each row is set up so that one particular check must answer. The move out of turn, for
    // instance, comes after the roll, so it cannot be refused for a missing roll instead. Token 1
    // is still in the yard when the three is rolled, while 7 and -1 lie outside the four tokens
    // and get the same message.
    const Case cases[] = {
        {"roll out of turn", Sender::Waiting, false, "diceRoll", 0, "It is not your turn"},
        {"move out of turn", Sender::Waiting, true, "moveToken", 0, "It is not your turn"},
        {"move before rolling", Sender::OnTurn, false, "moveToken", 0, "Roll the dice first"},
        {"second roll", Sender::OnTurn, true, "diceRoll", 0, "The dice is already rolled"},
        {"yard token without a six", Sender::OnTurn, true, "moveToken", 1, "That token cannot move with this dice"},
        {"no such token", Sender::OnTurn, true, "moveToken", 7, "That token cannot move with this dice"},
        {"negative token", Sender::OnTurn, true, "moveToken", -1, "That token cannot move with this dice"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A six brings token 0 out and plays again; the three that follows moves token 0 only.
        StartedMatch match({6, 3});
        auto& world = match.world;
        Table* table = match.table;
        const auto& onTurn = *match.onTurn;
        const auto& waiting = *match.waiting;
        const auto& asha = match.asha;
        const auto& ravi = match.ravi;
        if (test.rollFirst) {
            world.Send(onTurn.connection, "diceRoll", GameWorld::DiceRoll(onTurn.identity, match.TableId(), 6));
            world.Send(onTurn.connection, "moveToken", GameWorld::MoveToken(onTurn.identity, match.TableId(), 0));
            // The pause lets the seat's next turn begin, with the 3 announced, before it rolls
            // again.
            world.Advance(std::chrono::milliseconds(100));
            world.Send(onTurn.connection, "diceRoll", GameWorld::DiceRoll(onTurn.identity, match.TableId(), 3));
        }
        // Drops what the setup relayed, so that the zero counts below speak of the refused request
        // alone.
        world.Channel().Clear();
        // A copy of the board, so that it keeps the old positions whatever the request does to the
        // table.
        const rules::TableState before = table->Board();
        const int seatBefore = table->CurrentSeat();
        const auto& sender = test.sender == Sender::OnTurn ? onTurn : waiting;
        const std::string tableId = table->Terms().tableId;
        // The view makes this a comparison of text; two const char pointers would be compared by
        // address.
        const auto request = std::string_view(test.event) == "diceRoll"
                                 ? GameWorld::DiceRoll(sender.identity, tableId, 3)
                                 : GameWorld::MoveToken(sender.identity, tableId, test.tokenIndex);
        // The sender names himself and the right table, so only the turn, the dice or the token
        // can be the reason for the refusal.
        world.Send(sender.connection, test.event, request);
        const auto refusal = world.Channel().Last(sender.connection, "requestRefused");
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->argument.at("message"), std::string(test.expected));
        EXPECT_EQ(refusal->argument.at("event"), std::string(test.event));
        // Both connections are checked: a relayed roll or move would show at the opponent, a new
        // turn report at either.
        for (const auto connection : {asha.connection, ravi.connection}) {
            EXPECT_EQ(world.Channel().CountOf(connection, "diceResult"), 0u);
            EXPECT_EQ(world.Channel().CountOf(connection, "moveTokenResult"), 0u);
            EXPECT_EQ(world.Channel().CountOf(connection, "playerObject"), 0u);
        }
        EXPECT_EQ(table->CurrentSeat(), seatBefore);
        // With the setup the 6 is spent and the 3 is the face on the table; without it the first 6
        // still waits to be rolled.
        EXPECT_EQ(table->AnnouncedDice(), test.rollFirst ? 3 : 6);
        // All four board seats are compared, including those that nobody plays in a match of two.
        for (int seat = 0; seat < 4; ++seat) {
            for (int token = 0; token < 4; ++token)
                EXPECT_EQ(table->Board().TokenPosition(seat, token), before.TokenPosition(seat, token));
        }
    }
}

// A client that lost its connection sends its plays again on the next one, not knowing which the server
// had: a play naming a roll other than the current one, or repeating one already applied, is refused and
// changes nothing, however the turn went on meanwhile (played again by the same seat, or passed on).
TEST(RepeatedPlays, APlayForAnotherRollOrAlreadyAppliedIsRefusedAfterTheRejoin) {
    // One request of the player who began, reduced to what the cases vary.
    struct Play {
        const char* event;
        std::int64_t rollNumber;  // -1 leaves the roll number out, as a request naming none
    };
    // Rolls are numbered from 0 through the match, and a move carries the number of the roll it
    // uses, so roll 0 and move 0 belong together.
    constexpr Play kRoll0{"diceRoll", 0};
    constexpr Play kMove0{"moveToken", 0};
    constexpr Play kRoll1{"diceRoll", 1};
    constexpr Play kMove1{"moveToken", 1};
    struct Case {
        const char* name;
        std::vector<Play> playedBeforeTheCut;  // each followed by the turn's pause
        Play repeated;
        const char* expected;
    };
    // The answer depends on how far the match has gone. After roll 0 and move 0 the six gives the
    // same seat roll 1, so a play numbered 0 is stale although the player is still on turn. After
    // move 1 the opponent is on turn, and the turn check answers before the roll number is looked
    // at. A play without a number is judged by the state of the turn alone.
    const Case cases[] = {
        {"the roll again within its turn", {kRoll0}, kRoll0, "The dice is already rolled"},
        {"the roll again, naming none, within its turn", {kRoll0}, {"diceRoll", -1}, "The dice is already rolled"},
        {"the roll of a turn played again", {kRoll0, kMove0}, kRoll0, "That play belongs to another turn"},
        {"the move of a turn played again", {kRoll0, kMove0, kRoll1}, kMove0, "That play belongs to another turn"},
        {"the move of a turn passed on", {kRoll0, kMove0, kRoll1, kMove1}, kMove1, "It is not your turn"},
        {"a roll ahead of the turn", {}, kRoll1, "That play belongs to another turn"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A six brings token 0 out and plays again; the three that follows moves token 0 only, then the
        // opponent is on turn.
        StartedMatch match({6, 3, 2});
        auto& world = match.world;
        Table* table = match.table;
        const auto& player = match.onTurn->identity;
        // Builds the request for the player who began, always with token 0 and a claimed 6. The
        // field diceRoll holds the roll number, as opposed to diceNumber, the claimed face.
        const auto request = [&](const Play& play) {
            auto body = std::string_view(play.event) == "diceRoll" ? GameWorld::DiceRoll(player, match.TableId(), 6)
                                                                   : GameWorld::MoveToken(player, match.TableId(), 0);
            if (play.rollNumber >= 0) body["diceRoll"] = play.rollNumber;
            return body;
        };
        for (const Play& play : test.playedBeforeTheCut) {
            // These plays go out on the first connection, so the repeated one arrives on a
            // connection that never sent it.
            world.Send(match.onTurn->connection, play.event, request(play));
            world.Advance(std::chrono::milliseconds(100));
        }
        world.Disconnect(match.onTurn->connection);
        const auto fresh = world.Connect(player);
        world.Send(
            fresh, "userReconnect",
            {{"userId", StartedMatch::IdOf(*match.onTurn)}, {"tableId", match.TableId()}, {"playerType", "Real"}});
        // The rejoin is itself answered with events, a playerObject report among them, which would
        // upset the counts below.
        world.Channel().Clear();
        const rules::TableState before = table->Board();
        const int seatBefore = table->CurrentSeat();
        const auto rollBefore = table->AnnouncedRoll();
        world.Send(fresh, test.repeated.event, request(test.repeated));
        const auto refusal = world.Channel().Last(fresh, "requestRefused");
        // A missing refusal reads as "taken", so a play that went through fails with a readable
        // mismatch instead of an access to an empty optional.
        EXPECT_EQ(refusal ? refusal->argument.at("message").get<std::string>() : "taken", test.expected);
        for (const auto connection : {fresh, match.waiting->connection}) {
            EXPECT_EQ(world.Channel().CountOf(connection, "diceResult"), 0u);
            EXPECT_EQ(world.Channel().CountOf(connection, "moveTokenResult"), 0u);
        }
        // A play that was accepted would bring the next turn's report after the pause, so the time
        // is let pass before the turn is compared. It is far too short for a ten-second turn to
        // run out.
        world.Advance(std::chrono::milliseconds(100));
        EXPECT_EQ(world.Channel().CountOf(fresh, "playerObject"), 0u) << "the turn did not move on";
        EXPECT_EQ(table->CurrentSeat(), seatBefore);
        EXPECT_EQ(table->AnnouncedRoll(), rollBefore);
        for (int seat = 0; seat < 4; ++seat) {
            for (int token = 0; token < 4; ++token)
                EXPECT_EQ(table->Board().TokenPosition(seat, token), before.TokenPosition(seat, token));
        }
    }
}

// A play naming its turn's roll is played as any other, and a roll number that is not an integer is refused.
TEST_F(TwoPlayerMatch, APlayNamingItsRollIsPlayedAndAMalformedRollNumberIsRefused) {
    const auto& onTurn = *match_.onTurn;
    auto roll = GameWorld::DiceRoll(onTurn.identity, TableId(), 4);
    // The number is the right one but is sent as text, which must be refused for its type.
    roll["diceRoll"] = "0";
    world_.Send(onTurn.connection, "diceRoll", roll);
    const auto refusal = world_.Channel().Last(onTurn.connection, "requestRefused");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->argument.at("message"), "diceRoll must be the roll number of the turn the play belongs to");
    EXPECT_EQ(world_.Channel().CountOf(match_.waiting->connection, "diceResult"), 0u);
    // The same request with an integer goes through, which also shows that the refusal did not use
    // up the roll.
    roll["diceRoll"] = 0;
    world_.Send(onTurn.connection, "diceRoll", roll);
    EXPECT_EQ(world_.Channel().CountOf(match_.waiting->connection, "diceResult"), 1u);
}

// Naming somebody else in the request, or another table, is refused before the table sees it.
TEST_F(TwoPlayerMatch, RequestsNamingAnotherPlayerOrTableAreRefused) {
    const auto& onTurn = *match_.onTurn;
    const auto& waiting = *match_.waiting;
    // All of these are sent by the player who is not on turn, yet none is answered with "It is not
    // your turn": the checks of the request's form, user and table come first. The last row names
    // the sender's own account, but as a number where text is expected.
    const struct {
        const char* name;
        nlohmann::json request;
        const char* expected;
    } cases[] = {
        {"claims the on-turn player's id", GameWorld::DiceRoll(onTurn.identity, TableId(), 6),
         "The user id is not the one of your session"},
        {"another table", GameWorld::DiceRoll(waiting.identity, "T999", 6), "You are not playing at that table"},
        {"not an object", "roll", "The request must be an object"},
        {"user id as a number",
         {{"userId", waiting.identity.accountId}, {"tableId", TableId()}},
         "The user id is not the one of your session"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, Last could return the refusal of the previous case.
        world_.Channel().Clear();
        world_.Send(waiting.connection, "diceRoll", test.request);
        EXPECT_EQ(world_.Channel().Last(waiting.connection, "requestRefused")->argument.at("message"),
                  std::string(test.expected));
        // The on-turn player is the one a roll by the sender would have been relayed to.
        EXPECT_EQ(world_.Channel().CountOf(onTurn.connection, "diceResult"), 0u);
    }
}

TEST_F(TwoPlayerMatch, FeeAndPrizeAreTakenAndPaidOnceAndTheBooksBalance) {
    // The fee is taken as the match starts: 10000 less 1000 is 9000 for each of the two.
    EXPECT_EQ(world_.Balances(FirstAccount()).mainPaise, 9000);
    EXPECT_EQ(world_.Balances(SecondAccount()).mainPaise, 9000);
    MatchDriver driver(world_, {asha_, ravi_});
    const auto winner = driver.PlayToEnd();
    ASSERT_TRUE(winner);
    // The winner's report comes before the table has finished settling, so time is given before
    // balances and ledger are read.
    world_.Advance(std::chrono::seconds(1));
    const std::int64_t winnerId = std::stoll(*winner);
    const std::int64_t loserId = winnerId == FirstAccount() ? SecondAccount() : FirstAccount();
    // Two fees of 1000 make 2000, less 200 is 1800. The prize is booked apart from the main
    // balance, which stays at 9000.
    EXPECT_EQ(world_.Balances(winnerId).winPaise, 1800) << "two fees of 10 less 10 % commission";
    EXPECT_EQ(world_.Balances(winnerId).mainPaise, 9000);
    EXPECT_EQ(world_.Balances(loserId).AvailablePaise(), 9000);
    // One stake for each player and a single payout; a fee or prize booked twice would show in
    // these counts.
    EXPECT_EQ(world_.LedgerCount("stake", TableId()), 2);
    EXPECT_EQ(world_.LedgerCount("payout", TableId()), 1);
    EXPECT_TRUE(server::testing::BooksHold(world_.DbPath()));
    EXPECT_EQ(world_.Lobby().TableOf(FirstAccount()), nullptr) << "both are free to join another table";
    EXPECT_EQ(world_.Lobby().TableCount(), 0u);
}

TEST_F(TwoPlayerMatch, TurnsLetRunOutCostLivesAndTheLastOneEndsTheMatch) {
    // Taken before any time passes, because later reports name other turns.
    const std::string firstOnTurn = SeatOnTurn(*LatestReport(world_.Channel(), asha_.connection))->at("userId");
    // Nobody plays: each turn runs out, the lives of the two go down in turn, and the first player loses
    // his third life on the fifth turn.
    world_.Advance(std::chrono::seconds(10 * 5 + 1));
    const auto report = LatestReport(world_.Channel(), asha_.connection);
    ASSERT_TRUE(report);
    const auto* winner = Winner(*report);
    ASSERT_NE(winner, nullptr);
    EXPECT_NE(winner->at("userId"), firstOnTurn);
    // Turns 1, 3 and 5 cost the first player all three lives; turns 2 and 4 cost the other two of
    // his, which leaves 1.
    EXPECT_EQ(winner->at("totalLifes"), 1);
    EXPECT_EQ(SeatOf(*report, firstOnTurn)->at("totalLifes"), 0);
    EXPECT_EQ(SeatOf(*report, firstOnTurn)->at("status"), "Eliminated");
    world_.Advance(std::chrono::seconds(1));
    EXPECT_EQ(world_.Balances(std::stoll(winner->at("userId").get<std::string>())).winPaise, 1800);
}

TEST_F(TwoPlayerMatch, TheTurnTimerCountsDownEverySecond) {
    // Discards what the start sent, including the timer's opening 10, so the counts collected
    // below begin at 9.
    world_.Channel().Take(asha_.connection);
    world_.Advance(std::chrono::seconds(3));
    std::vector<int> counts;
    for (const auto& event : world_.Channel().Take(asha_.connection, "rollDiceTimer"))
        counts.push_back(event.argument.get<int>());
    EXPECT_EQ(counts, (std::vector<int>{9, 8, 7}));
}

TEST_F(TwoPlayerMatch, LeavingMidMatchForfeitsToTheOther) {
    world_.Send(asha_.connection, "leftFromTable", "");
    // The win is reported as soon as the leaver is gone; no time has to pass for it.
    const auto report = LatestReport(world_.Channel(), ravi_.connection);
    ASSERT_TRUE(report);
    ASSERT_NE(Winner(*report), nullptr);
    EXPECT_EQ(Winner(*report)->at("userId"), IdOf(ravi_));
    EXPECT_EQ(SeatOf(*report, IdOf(asha_))->at("status"), "Left");
    world_.Advance(std::chrono::seconds(1));
    // Leaving early changes nothing about the money: the other gets the full prize of 1800, and
    // the leaver's fee is not returned.
    EXPECT_EQ(world_.Balances(SecondAccount()).winPaise, 1800);
    EXPECT_EQ(world_.Balances(FirstAccount()).AvailablePaise(), 9000);
}

TEST_F(TwoPlayerMatch, AReconnectingPlayerGetsHisSeatBackOnTheNewConnection) {
    const std::string tableId = TableId();
    world_.Disconnect(asha_.connection);
    EXPECT_EQ(match_.table->Phase(), TablePhase::Running) << "a running table waits for its player";
    const auto fresh = world_.Connect(asha_.identity);
    // A new connection has to ask for its seat, naming the user and the table.
    world_.Send(fresh, "userReconnect", {{"userId", IdOf(asha_)}, {"tableId", tableId}, {"playerType", "Real"}});
    const auto events = world_.Channel().Take(fresh);
    // At least two, since other events may follow; only the order of the first two matters here.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].name, "userReconnectMsg");
    EXPECT_NE(events[0].argument.get<std::string>().find("Reconnect Success"), std::string::npos);
    EXPECT_EQ(events[1].name, "playerObject");
    EXPECT_EQ(events[1].argument.at(0).at("isStart"), true) << "a resuming client seats its board from this report";
    // The driver gets the fresh connection, as the one stored in asha_ is closed. Reaching a
    // winner shows that the seat can be played from it.
    MatchDriver driver(world_, {{asha_.identity, fresh}, ravi_});
    EXPECT_TRUE(driver.PlayToEnd());
}

TEST_F(TwoPlayerMatch, ReconnectingToATableThatIsNotRunningIsNotASuccess) {
    // A local copy, so that the pointer from c_str() in the cases stays valid throughout the loop.
    const std::string tableId = TableId();
    MatchDriver driver(world_, {asha_, ravi_});
    ASSERT_TRUE(driver.PlayToEnd());
    // Lets the table settle and close; its id must still be told apart from one that never
    // existed.
    world_.Advance(std::chrono::seconds(1));
    const struct {
        const char* tableId;
        const char* expected;
    } cases[] = {{"", "Previous match not found"},
                 {"T404", "Previous match not found"},
                 {tableId.c_str(), "The match has ended"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tableId);
        // Sent on the connection that was never cut, so the answer depends on the table alone.
        world_.Send(asha_.connection, "userReconnect",
                    {{"userId", IdOf(asha_)}, {"tableId", test.tableId}, {"playerType", "Real"}});
        const auto answer = world_.Channel().Last(asha_.connection, "userReconnectMsg");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->argument, std::string(test.expected));
    }
}

// A player whose connection was cut when the match ended asks for his table again: he is sent the final
// report, which names the winner and shows the board the match ended on, before he is told the match has
// ended, and then the dice's reveal; nobody else is. It is the same report while the table settles and once
// it is closed and gone.
TEST_F(TwoPlayerMatch, APlayerReconnectingToTheTableThatJustEndedGetsItsFinalReportFirst) {
    const std::string tableId = TableId();
    MatchDriver driver(world_, {asha_, ravi_});
    ASSERT_TRUE(driver.PlayToEnd());
    // The broadcast as ravi got it serves as the measure for what asha is sent later.
    const auto finalReport = LatestReport(world_.Channel(), ravi_.connection);
    ASSERT_TRUE(finalReport);
    // The waits add up on one clock: the first pass asks right at the end of the match, the second
    // five seconds later.
    for (auto wait : {std::chrono::seconds(0), std::chrono::seconds(5)}) {
        SCOPED_TRACE(wait.count());
        world_.Advance(wait);
        // Both channels are emptied so that the exact count of answers, and the silence towards
        // ravi, concern this request only.
        world_.Channel().Take(asha_.connection);
        world_.Channel().Take(ravi_.connection);
        world_.Send(asha_.connection, "userReconnect",
                    {{"userId", IdOf(asha_)}, {"tableId", tableId}, {"playerType", "Real"}});
        // Runs posted work without moving the clock, which keeps the first pass at the moment the
        // match ended.
        world_.Loop().RunPosted();
        std::vector<SentEvent> answers = world_.Channel().Take(asha_.connection);
        // Asserted and not just expected, because the three answers are indexed below.
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(answers[0].name, "playerObject");
        ASSERT_TRUE(answers[0].argument.is_array());
        EXPECT_TRUE(std::any_of(answers[0].argument.begin(), answers[0].argument.end(),
                                [](const nlohmann::json& seat) { return seat.value("isWin", false); }));
        EXPECT_EQ(answers[0].argument, *finalReport) << "the board the match ended on, as it was broadcast";
        EXPECT_EQ(answers[1].name, "userReconnectMsg");
        EXPECT_EQ(answers[1].argument, "The match has ended");
        // Then the dice's reveal, from the table still settling and from the store once it has closed.
        EXPECT_EQ(answers[2].name, "diceReveal");
        EXPECT_EQ(answers[2].argument.value("tableId", ""), tableId);
        EXPECT_EQ(answers[2].argument.value("status", ""), "finished");
        EXPECT_TRUE(world_.Channel().Take(ravi_.connection).empty());
    }
}

TEST(ComputerPlayers, TakeTheEmptySeatsAfterTheWaitAndPlayLikeAnyone) {
    GameWorld world;
    // The connection is filled in on the next line, because connecting needs the identity created
    // here.
    MatchDriver::Player asha{world.Account("Asha", kHundredRupees), kNoConnection};
    asha.connection = world.Connect(asha.identity);
    world.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-4-10", 4, "10.00"));
    EXPECT_EQ(world.Channel().Last(asha.connection, "startRoundWaiting")->argument, 5);
    // Exactly the five seconds announced above; with one human at a table for four, three seats
    // are left to fill.
    world.Advance(std::chrono::seconds(5));
    const auto report = LatestReport(world.Channel(), asha.connection);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 4u);
    EXPECT_EQ(report->at(0).at("isStart"), true);
    // A set, so two computers sharing an id would leave it smaller than three. The human holds
    // entry 0, the computers entries 1 to 3.
    std::set<std::string> computers;
    for (std::size_t seat = 1; seat < 4; ++seat) {
        EXPECT_NE(report->at(seat).at("type").get<std::string>().find("Bot"), std::string::npos);
        computers.insert(report->at(seat).at("userId").get<std::string>());
    }
    EXPECT_EQ(world.Balances(asha.identity.accountId).mainPaise, 9000);
    // The driver knows the human only; the computers play by themselves while it moves the clock.
    MatchDriver driver(world, {asha});
    const auto winner = driver.PlayToEnd();
    ASSERT_TRUE(winner);
    std::set<std::string> rollers;
    // The human's own rolls are not sent back to her, so this set should hold the computers' ids
    // and nothing else.
    for (const auto& roll : driver.Relayed(asha.connection, "diceResult"))
        rollers.insert(roll.argument.at("userId").get<std::string>());
    EXPECT_EQ(rollers, computers) << "every computer rolled, and its rolls reached the human";
    EXPECT_FALSE(driver.Relayed(asha.connection, "moveTokenResult").empty());
    world.Advance(std::chrono::seconds(1));
    // Either side may win. Four fees of 1000 make 4000, less 400 is 3600 for the human; a
    // computer's win leaves her nothing.
    const std::int64_t prize = *winner == std::to_string(asha.identity.accountId) ? 3600 : 0;
    EXPECT_EQ(world.Balances(asha.identity.accountId).winPaise, prize)
        << "four fees of 10 less 10 %, or nothing when a computer wins";
    // The books must balance in both outcomes, also when the prize goes to a computer.
    EXPECT_TRUE(server::testing::BooksHold(world.DbPath()));
}

}  // namespace
}  // namespace server::game::testing
