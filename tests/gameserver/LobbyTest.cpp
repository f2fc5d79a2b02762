// The lobby's checks and services before and beside a match: joining rooms, private rooms by code, chat
// and gifts, the online counts, and requests it does not know.
#include <gtest/gtest.h>

#include "tests/gameserver/MatchDriver.h"
#include "tests/server/MoneyAuditRun.h"

namespace server::game::testing {
namespace {

class LobbyTest : public ::testing::Test {
protected:
    // The account must exist before it can connect, so the connection starts as kNoConnection. The
    // default balance of 10000 paise pays ten entry fees of "10.00", each 1000 paise.
    MatchDriver::Player Player(const std::string& name, std::int64_t mainPaise = 10000) {
        MatchDriver::Player player{world_.Account(name, mainPaise), kNoConnection};
        player.connection = world_.Connect(player.identity);
        return player;
    }
    static std::string IdOf(const MatchDriver::Player& player) { return std::to_string(player.identity.accountId); }

    // Reads the newest answer without removing it from the channel; nothing when the player has
    // had none.
    std::optional<nlohmann::json> RoomDetails(const MatchDriver::Player& player) {
        const auto details = world_.Channel().Last(player.connection, "getPrivateRoomDetails");
        if (!details) return std::nullopt;
        return details->argument;
    }

    GameWorld world_;
};

// The object requests for classic-2-10 each depart from a good join in one thing, so the message
// shows which check refused them. None carries a userId, which keeps the check of the name out of
// play.
TEST_F(LobbyTest, JoinsThatCannotBeMetAreRefusedAndEndTheSearch) {
    const struct {
        const char* name;
        // In paise: 999 is one short of the 10.00 fee, which is 1000.
        std::int64_t balance;
        nlohmann::json request;
        const char* expected;
    } cases[] = {
        {"unknown room",
         10000,
         {{"roomId", "classic-2-7"}, {"players", "2"}, {"gameMode", "Classic"}, {"value", "10.00"}},
         "There is no such room"},
        {"private room",
         10000,
         {{"roomId", "private"}, {"players", "4"}, {"gameMode", "Classic"}, {"value", "0"}},
         "There is no such room"},
        {"other player count",
         10000,
         {{"roomId", "classic-2-10"}, {"players", "4"}, {"gameMode", "Classic"}, {"value", "10.00"}},
         "The room is for 2 players in Classic mode"},
        {"other mode",
         10000,
         {{"roomId", "classic-2-10"}, {"players", "2"}, {"gameMode", "Quick"}, {"value", "10.00"}},
         "The room is for 2 players in Classic mode"},
        {"fee changed",
         10000,
         {{"roomId", "classic-2-10"}, {"players", "2"}, {"gameMode", "Classic"}, {"value", "20.00"}},
         "The room's entry fee is 10"},
        {"short of money",
         999,
         {{"roomId", "classic-2-10"}, {"players", "2"}, {"gameMode", "Classic"}, {"value", "10.00"}},
         "Your balance does not cover the entry fee"},
        {"players as a number",
         10000,
         {{"roomId", "classic-2-10"}, {"players", 2}, {"gameMode", "Classic"}, {"value", "10.00"}},
         "joinRoom needs roomId, players (2, 3 or 4), gameMode (Classic or Quick) and value"},
        {"not an object", 10000, "classic-2-10",
         "joinRoom needs roomId, players (2, 3 or 4), gameMode (Classic or Quick) and value"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new player for each case, so that nothing left from one refusal can affect the next.
        const auto player = Player(test.name, test.balance);
        world_.Send(player.connection, "joinRoom", test.request);
        const auto events = world_.Channel().Take(player.connection);
        // Exactly two events, in this order: the reason first, then the zero countdown that ends
        // the search. A third would mean the join had partly gone through.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "requestRefused");
        EXPECT_EQ(events[0].argument.at("message"), std::string(test.expected));
        EXPECT_EQ(events[1].name, "startRoundWaiting");
        EXPECT_EQ(events[1].argument, 0) << "the client leaves the searching screen";
        EXPECT_EQ(world_.Lobby().TableOf(player.identity.accountId), nullptr);
    }
    // A refused join must not leave an empty table behind either.
    EXPECT_EQ(world_.Lobby().TableCount(), 0u);
}

// A join names its player only to be checked against the session's account: one in another's name is
// refused like any join that cannot be met, so the client's search ends instead of waiting on.
TEST_F(LobbyTest, AJoinInAnotherAccountsNameIsRefusedAndEndsTheSearch) {
    const auto asha = Player("Asha");
    const auto ravi = Player("Ravi");
    const auto host = Player("Host");
    // The private cases need the code of a room that exists, or they would be refused for the code
    // and not for the name. This room is also the one table counted at the end.
    world_.Send(host.connection, "createPrivateRoom",
                {{"players", "2"}, {"gameMode", "Classic"}, {"betValue", "10"}, {"roomId", "private"}});
    const std::string code = RoomDetails(host)->at("tableId");
    // Takes JSON instead of a string so that a case can send the id as a number. Apart from userId
    // the request is a good one that Asha can pay for.
    const auto joinRoomAs = [&](const nlohmann::json& userId) {
        nlohmann::json request = GameWorld::JoinRoom(asha.identity, "classic-2-10", 2, "10.00");
        request["userId"] = userId;
        return request;
    };
    // Asha's own id is refused too when it comes as a number: only the string form counts as a
    // match.
    const struct {
        const char* name;
        const char* event;
        nlohmann::json request;
    } cases[] = {
        {"public room, another's id", "joinRoom", joinRoomAs(IdOf(ravi))},
        {"public room, own id as a number", "joinRoom", joinRoomAs(asha.identity.accountId)},
        {"private room, another's id", "joinPrivateRoom", {{"userId", IdOf(ravi)}, {"tableId", code}}},
        {"private room, its creator's id", "joinPrivateRoom", {{"userId", IdOf(host)}, {"tableId", code}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        world_.Send(asha.connection, test.event, test.request);
        const auto events = world_.Channel().Take(asha.connection);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "requestRefused");
        EXPECT_EQ(events[0].argument.at("message"), "The user id is not the one of your session");
        EXPECT_EQ(events[1].name, "startRoundWaiting");
        EXPECT_EQ(events[1].argument, 0) << "the client leaves the searching screen";
        EXPECT_EQ(world_.Lobby().TableOf(asha.identity.accountId), nullptr);
        // Neither the sender nor the player she named may end up with a seat.
        EXPECT_EQ(world_.Lobby().TableOf(ravi.identity.accountId), nullptr);
    }
    EXPECT_EQ(world_.Lobby().TableCount(), 1u) << "only the private room, still waiting for its players";
}

TEST_F(LobbyTest, PlayersOfARoomShareItsWaitingTableAndSeeEachOther) {
    const auto asha = Player("Asha");
    const auto ravi = Player("Ravi");
    // A room for four, so that two players leave the table waiting and the countdown can be seen.
    world_.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-4-10", 4, "10.00"));
    // Uses two of the five seconds of the table's wait; the second player must then be told 3, not
    // a fresh 5.
    world_.Advance(std::chrono::seconds(2));
    world_.Send(ravi.connection, "joinRoom", GameWorld::JoinRoom(ravi.identity, "classic-4-10", 4, ""));
    EXPECT_EQ(world_.Lobby().TableOf(asha.identity.accountId), world_.Lobby().TableOf(ravi.identity.accountId));
    const auto report = LatestReport(world_.Channel(), asha.connection);
    // The report lists the players in the order they sat down: Asha at 0, Ravi at 1.
    ASSERT_EQ(report->size(), 2u);
    EXPECT_EQ(report->at(1).at("userName"), "Ravi");
    EXPECT_EQ(report->at(0).at("isStart"), false);
    EXPECT_EQ(world_.Channel().Last(ravi.connection, "startRoundWaiting")->argument, 3)
        << "the countdown started with the first player";
    // Leaving a table that still waits frees the seat at once, and the player who stays gets a new
    // report with one entry.
    world_.Send(ravi.connection, "leftFromTable", "");
    EXPECT_EQ(LatestReport(world_.Channel(), asha.connection)->size(), 1u);
    EXPECT_EQ(world_.Balances(ravi.identity.accountId).mainPaise, 10000) << "nothing is taken before the match starts";
}

// Money gone between joining and the start: that player and one who went away meanwhile are turned away,
// nobody pays for the failed start, and the others play with computers in the free seats.
TEST_F(LobbyTest, AStartThatCannotBeFundedTurnsAwayWhoCannotPayAndWhoIsGoneAndNobodyPays) {
    const auto asha = Player("Asha");
    const auto ravi = Player("Ravi");
    const auto gone = Player("Gone");
    const auto last = Player("Last");
    // Three of the four seats are taken, so the table keeps waiting and the next join is the one
    // that starts it.
    for (const auto* player : {&asha, &ravi, &gone}) {
        world_.Send(player->connection, "joinRoom", GameWorld::JoinRoom(player->identity, "classic-4-10", 4, "10.00"));
    }
    // Joining has taken nothing, so the whole 10000 paise is still there to spend. The purchase
    // uses all of it, and the fee of 1000 can no longer be met.
    world_.Buy(asha.identity.accountId, "dice-ruby");
    // The fourth player sits and the fees are asked for; before the answer comes back, one player goes away.
    world_.Lobby().OnEvent(last.connection, "joinRoom", GameWorld::JoinRoom(last.identity, "classic-4-10", 4, "10.00"));
    // The last join went to the lobby directly because Send would have run the loop to its end.
    // Running one posted step leaves the table in Starting, which opens the gap this test needs.
    ASSERT_TRUE(world_.Loop().RunNextPosted());
    ASSERT_EQ(world_.Lobby().TableOf(asha.identity.accountId)->Phase(), TablePhase::Starting);
    // Disconnecting also runs the rest of the posted work, so the failed start, the turning away
    // and the second start have all happened when this returns.
    world_.Disconnect(gone.connection);
    EXPECT_EQ(world_.Channel().Last(asha.connection, "requestRefused")->argument.at("message"),
              "Your balance does not cover the entry fee");
    EXPECT_EQ(world_.Channel().Last(asha.connection, "startRoundWaiting")->argument, 0);
    EXPECT_EQ(world_.Lobby().TableOf(asha.identity.accountId), nullptr);
    EXPECT_EQ(world_.Lobby().TableOf(gone.identity.accountId), nullptr);
    Table* table = world_.Lobby().TableOf(ravi.identity.accountId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Phase(), TablePhase::Running);
    // The match goes on at the same table, with the two players who could pay and were still
    // there.
    EXPECT_EQ(table, world_.Lobby().TableOf(last.identity.accountId));
    EXPECT_EQ(table->SeatedHumans(), 2);
    // Asha's zero comes from the purchase, not from a fee. Gone keeps all 10000, and Ravi pays
    // once: 10000 - 1000 = 9000.
    EXPECT_EQ(world_.Balances(asha.identity.accountId).mainPaise, 0);
    EXPECT_EQ(world_.Balances(gone.identity.accountId).mainPaise, 10000);
    EXPECT_EQ(world_.Balances(ravi.identity.accountId).mainPaise, 9000);
    // One stake each for Ravi and Last. Fees kept from the failed start would show here as extra
    // rows.
    EXPECT_EQ(world_.LedgerCount("stake", table->Terms().tableId), 2);
    EXPECT_TRUE(server::testing::BooksHold(world_.DbPath()));
}

TEST_F(LobbyTest, PrivateRoomsAreFoundByTheirCodeAndStartWhenFull) {
    const auto host = Player("Host");
    const auto friendOne = Player("Friend");
    const auto stranger = Player("Stranger");
    // The answer gives the values in another form than the request: the stake "50.00" comes back
    // as "50", and the player count "2" as the number 2.
    world_.Send(host.connection, "createPrivateRoom",
                {{"players", "2"},
                 {"gameMode", "Quick"},
                 {"betValue", "50.00"},
                 {"roomId", nullptr},
                 {"isFree", "No"},
                 {"playerType", "Real"}});
    const auto created = RoomDetails(host);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->at("success"), "1");
    EXPECT_EQ(created->at("betValue"), "50");
    EXPECT_EQ(created->at("players"), 2);
    EXPECT_EQ(created->at("gameMode"), "Quick");
    // The code friends pass on is the table's id, and the later requests send it back as tableId.
    const std::string code = created->at("tableId");
    world_.Send(friendOne.connection, "getPrivateRoomDetails", {{"tableId", code}});
    EXPECT_EQ(RoomDetails(friendOne)->at("success"), "1");
    world_.Send(stranger.connection, "getPrivateRoomDetails", {{"tableId", "0000000000"}});
    EXPECT_EQ(RoomDetails(stranger)->at("success"), "0");
    const nlohmann::json join = {
        {"userId", ""}, {"roomId", "private"}, {"players", "2"}, {"gameMode", "Quick"}, {"tableId", code}};
    // The host joins by the code just as his friend does. The second join fills the room, and the
    // match starts within that Send, with no time advanced.
    world_.Send(host.connection, "joinPrivateRoom", join);
    world_.Send(friendOne.connection, "joinPrivateRoom", join);
    Table* table = world_.Lobby().TableOf(host.identity.accountId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Phase(), TablePhase::Running);
    // The stake of 50 is 5000 paise, so half of the 10000 is left.
    EXPECT_EQ(world_.Balances(friendOne.identity.accountId).mainPaise, 5000);
    // The same request that seated the others is refused now, because both seats are taken.
    world_.Send(stranger.connection, "joinPrivateRoom", join);
    EXPECT_EQ(world_.Channel().Last(stranger.connection, "requestRefused")->argument.at("message"), "The room is full");
    // The stranger counts as online although he was turned away, which makes three; the private
    // count holds only the two at the private table.
    world_.Send(stranger.connection, "onlinePlayerCount", "");
    EXPECT_EQ(world_.Channel().Last(stranger.connection, "onlinePlayerCount")->argument,
              (nlohmann::json{{"online", 3}, {"private", 2}}));
}

// A room that cannot be made is answered with getPrivateRoomDetails and success "0", the same
// event that carries a new room's code.
TEST_F(LobbyTest, PrivateRoomsAreForTheStakeOfARoomAndTheirFriendsOnly) {
    const auto host = Player("Host");
    // The stake has to be one that a room offers: 7 is refused here, while 10 and 50 open rooms in
    // the other tests. In the last case the stake is good, so the player count is what fails.
    const struct {
        const char* name;
        nlohmann::json request;
    } cases[] = {
        {"a stake no room has", {{"players", "2"}, {"gameMode", "Classic"}, {"betValue", "7"}, {"roomId", "private"}}},
        {"a public room as the private one",
         {{"players", "2"}, {"gameMode", "Classic"}, {"betValue", "10"}, {"roomId", "classic-2-10"}}},
        {"no stake", {{"players", "2"}, {"gameMode", "Classic"}, {"roomId", "private"}}},
        {"five players", {{"players", "5"}, {"gameMode", "Classic"}, {"betValue", "10"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        world_.Send(host.connection, "createPrivateRoom", test.request);
        const auto details = RoomDetails(host);
        ASSERT_TRUE(details);
        EXPECT_EQ(details->at("success"), "0");
    }
    EXPECT_EQ(world_.Lobby().TableCount(), 0u);
}

// No computer takes the free seat of a private room: when the wait ends the host is released and
// keeps his money.
TEST_F(LobbyTest, AFriendsRoomNobodyFillsGivesUpAfterItsWait) {
    const auto host = Player("Host");
    world_.Send(host.connection, "createPrivateRoom",
                {{"players", "2"}, {"gameMode", "Classic"}, {"betValue", "10"}, {"roomId", "private"}});
    const std::string code = RoomDetails(host)->at("tableId");
    world_.Send(host.connection, "joinPrivateRoom", {{"tableId", code}});
    // The full privateWaitSeconds of QuickSettings; change the two together.
    world_.Advance(std::chrono::seconds(30));
    // The same zero countdown that ends a refused search also tells the host that the wait is
    // over.
    EXPECT_EQ(world_.Channel().Last(host.connection, "startRoundWaiting")->argument, 0);
    EXPECT_EQ(world_.Lobby().TableOf(host.identity.accountId), nullptr);
    EXPECT_EQ(world_.Balances(host.identity.accountId).mainPaise, 10000);
}

TEST_F(LobbyTest, ChatLinesAndGiftsGoToTheOtherPlayersOfTheTable) {
    const auto asha = Player("Asha");
    const auto ravi = Player("Ravi");
    world_.Send(asha.connection, "joinRoom", GameWorld::JoinRoom(asha.identity, "classic-2-10", 2, "10.00"));
    world_.Send(ravi.connection, "joinRoom", GameWorld::JoinRoom(ravi.identity, "classic-2-10", 2, "10.00"));
    // Two players fill this room, so the match is on. A message has to name its table, and the
    // report is where a client learns the id.
    const std::string tableId = LatestReport(world_.Channel(), asha.connection)->at(0).at("tableId");
    // Sends in Asha's name by default. A chat line, title "m", is addressed to the sender herself
    // and still reaches the others; a gift, title "c", names the player it is for.
    const auto message = [&](const std::string& to, const std::string& title, const std::string& desc) {
        return nlohmann::json{{"from", IdOf(asha)}, {"to", to},           {"title", title},
                              {"desc", desc},       {"tableId", tableId}, {"userId", IdOf(asha)}};
    };
    world_.Send(
        asha.connection, "sendMessage",
        message(IdOf(asha), "m", "Good luck \xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"));
    world_.Send(asha.connection, "sendMessage", message(IdOf(ravi), "c", "rose"));
    // Takes the two messages out of the channel, which is why the refused cases below can expect a
    // count of zero for Ravi.
    const auto received = world_.Channel().Take(ravi.connection, "sendMessage");
    ASSERT_EQ(received.size(), 2u);
    // Only these four fields are passed on: tableId and userId from the request are left out. The
    // text outside ASCII must arrive byte for byte.
    EXPECT_EQ(received[0].argument,
              (nlohmann::json{
                  {"from", IdOf(asha)},
                  {"to", IdOf(asha)},
                  {"title", "m"},
                  {"desc", "Good luck \xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"}}));
    EXPECT_EQ(received[1].argument.at("to"), IdOf(ravi));
    EXPECT_EQ(world_.Channel().CountOf(asha.connection, "sendMessage"), 0u) << "the sender shows his own line already";
    // Each case goes wrong in its own way: the receiver, the title, the length or the sender. The
    // last one has no userId, so it is the false "from" alone that gets it refused.
    const struct {
        const char* name;
        nlohmann::json request;
    } refused[] = {
        {"to somebody else", message("12345", "c", "rose")},
        {"unknown kind", message(IdOf(ravi), "x", "rose")},
        {"too long", message(IdOf(asha), "m", std::string(257, 'a'))},
        {"in another's name",
         {{"from", IdOf(ravi)}, {"to", IdOf(ravi)}, {"title", "m"}, {"desc", "hi"}, {"tableId", tableId}}},
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(test.name);
        world_.Send(asha.connection, "sendMessage", test.request);
        EXPECT_TRUE(world_.Channel().Last(asha.connection, "requestRefused"));
        EXPECT_EQ(world_.Channel().CountOf(ravi.connection, "sendMessage"), 0u);
        // Clears the refusal, so that the next case has to earn its own and cannot pass on this
        // one.
        world_.Channel().Take(asha.connection);
    }
}

TEST_F(LobbyTest, UnknownEventsAreRefusedAndChangeNothing) {
    const auto asha = Player("Asha");
    // Names are matched exactly: "joinroom" differs from the known joinRoom only in one capital
    // letter and is still unknown.
    for (const char* name : {"rollAgain", "", "joinroom", "playerObject"}) {
        SCOPED_TRACE(name);
        world_.Send(asha.connection, name, {{"roomId", "classic-2-10"}});
        EXPECT_EQ(world_.Channel().Last(asha.connection, "requestRefused")->argument.at("message"), "Unknown event");
    }
    // The requests named a real room, yet no table was opened for it.
    EXPECT_EQ(world_.Lobby().TableCount(), 0u);
}

TEST_F(LobbyTest, TheOnlineCountCountsPlayersNotConnections) {
    const auto asha = Player("Asha");
    // A second connection for the same account, with no new account made: three connections are
    // then open for two players.
    const auto second = world_.Connect(asha.identity);
    const auto ravi = Player("Ravi");
    world_.Send(second, "onlinePlayerCount", "");
    EXPECT_EQ(world_.Channel().Last(second, "onlinePlayerCount")->argument,
              (nlohmann::json{{"online", 2}, {"private", 0}}));
    // Ravi had a single connection, so he drops out of the count; Asha still counts once with her
    // two.
    world_.Disconnect(ravi.connection);
    world_.Send(second, "onlinePlayerCount", "");
    EXPECT_EQ(world_.Channel().Last(second, "onlinePlayerCount")->argument.at("online"), 1);
}

}  // namespace
}  // namespace server::game::testing
