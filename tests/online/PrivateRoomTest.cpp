/*
 * Drives the private-room screen through whole matches against a fake game server and a fake web
 * API, on a clock the tests move themselves. A helper sets the match details, opens the match and
 * returns the screen; the tests then connect the newest client, push server events, tap nodes and
 * read texts, the active sub-screen and the emitted requests. Time has to be advanced after a
 * connect or a request, because the match connection handles its work on timers. Creator and
 * joiner differ in one flag that must be set before the match opens.
 */
#include "OnlineScreensFixture.h"
#include "online/PlayWithFriendsModeManager.h"

namespace {

const char* const RoomAnswer = R"({"status":true,"result":[
  {"roomId":"c2-10","roomTitle":"Classic 10","entryFee":"10","commision":"10","players":2,"mode":"Classic","isPrivate":"No"},
  {"roomId":"friends","roomTitle":"Friends","entryFee":"0","commision":"10","players":4,"mode":"Classic","isPrivate":"Yes"}]})";

// Builds the argument array of a room-details event. The fee and the code go in as JSON text and
// the player count as a bare number; nothing is escaped, so the arguments must not contain quotes.
std::string Details(const std::string& betValue, int players, const std::string& gameMode, const std::string& code) {
    return R"([{"success":"1","roomId":"friends","betValue":")" + betValue + R"(","players":)" +
           std::to_string(players) + R"(,"gameMode":")" + gameMode + R"(","tableId":")" + code + R"("}])";
}

class PrivateRoomTest : public OnlineScreensFixture {
protected:
    platform::Node* OpenPrivateRoom(bool isCreator) {
        // The details are filled in before OpenMatch, since the role decides what the opened
        // screen does: a creator gets the loading screen, a joiner the code entry.
        Match().isRoomCreator = isCreator;
        Match().entryAmount = "10.00";
        Match().numberOfPlayers = 2;
        // A fraction, not a percentage: 0.1 keeps 10 % of the pool, so two fees of 10 pay 10 x 2 x
        // 0.9 = 18.00.
        Game().commisionFriend = 0.1f;
        OpenMatch(GameMode::PlAY_WITH_FRIENDS);
        return MatchScreen(InGameScreens::PlayWithFriends);
    }
    PlayWithFriendsModeManager& Manager(platform::Node* screen) {
        return *screen->GetComponent<PlayWithFriendsModeManager>();
    }
    // The match connection connected, and its connect handled.
    void ConnectMatch() {
        server.Newest()->Connect();
        Advance(0.3);
    }
    void ServerSends(const std::string& event, const std::string& arguments) {
        // A failed ASSERT in a helper ends the helper, not the calling test, which then runs on
        // with the failure recorded.
        ASSERT_TRUE(server.Newest()->Send(event, arguments));
        Advance(0.3);
    }
    // A joiner at the code entry, the room list answered.
    platform::Node* JoinerAtCodeEntry() {
        platform::Node* screen = OpenPrivateRoom(false);
        if (!screen) return nullptr;
        // The connection is brought up before the list is answered, so a test that starts here can
        // send room events straight away.
        ConnectMatch();
        Answer(RoomAnswer);
        return screen;
    }
};

TEST_F(PrivateRoomTest, ACreatorWhoseConnectionIsReadyAsksForTheRoomAtOnceAndIsShownItsCode) {
    platform::Node* screen = OpenPrivateRoom(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(MatchScreen(InGameScreens::LoadingScreen));
    ConnectMatch();
    Advance(1.0);
    // Emitted hands over the requests without their time stamps and empties the record, so the
    // next call returns just what was sent in between.
    std::vector<std::string> sent = Emitted(server);
    ASSERT_EQ(sent.size(), 1u);
    // rfind from position 0 matches at the start or not at all, which pins the first fields and
    // leaves the rest of the body open.
    EXPECT_EQ(sent[0].rfind(R"(createPrivateRoom {"players":"2","gameMode":"Classic","betValue":"10.00",)", 0), 0u)
        << sent[0];

    // The code is larger than 32 bits can hold (4294967295 at most), so it comes through unchanged
    // just if it is handled as text.
    ServerSends("getPrivateRoomDetails", Details("10", 2, "Classic", "4815162342"));
    EXPECT_FALSE(MatchScreen(InGameScreens::LoadingScreen));
    EXPECT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::RoomCode);
    EXPECT_EQ(TextAt(screen, "RoomCode/RoomCode/Text"), "4815162342");
    EXPECT_EQ(TextAt(screen, "RoomCode/Entry/Text"), "10");
    EXPECT_EQ(SocketController::instance->GetTableId(), "4815162342");
    EXPECT_EQ(Match().winnigAmount, "18.00");

    ASSERT_TRUE(Tap(screen, "RoomCode/share_room_code"));
    EXPECT_EQ(shared, std::vector<std::string>{"4815162342"});
    ASSERT_TRUE(Tap(screen, "RoomCode/play_room_code"));
    Advance(0.5);
    EXPECT_TRUE(MatchScreen(InGameScreens::SearchingScreen));
    sent = Emitted(server);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 30), R"(joinPrivateRoom {"userId":"7",)");
    EXPECT_NE(sent[0].find(R"("tableId":"4815162342")"), std::string::npos);
}

// The checks grow by a second each (1, 2, 3, … s); every fifth failed check makes a fresh connection, and
// the player is asked after the 31st, 496 s after the start.
TEST_F(PrivateRoomTest, ACreatorWaitsForTheConnectionWithGrowingPausesThenIsAskedToRetry) {
    platform::Node* screen = OpenPrivateRoom(true);
    ASSERT_NE(screen, nullptr);
    // Forgets the client made when the match opened; what is recorded from here on are the fresh
    // connections of the wait.
    server.clientsMade.clear();
    // The 30th check falls at 1 + 2 + ... + 30 = 465 s and the 31st at 496 s, so half a second
    // before that the player must not have been asked.
    Advance(495.5);
    EXPECT_EQ(PopUpText(), "");
    std::vector<double> expected;
    double at = 0;
    for (int check = 1; check <= 30; ++check) {
        at += check;
        // Checks 5, 10, 15, 20, 25 and 30 give 15, 55, 120, 210, 325 and 465 s.
        if (check % 5 == 0) expected.push_back(at);
    }
    ASSERT_EQ(server.clientsMade.size(), expected.size());
    // The start of the wait is worked back from the first fresh connection, and the later ones are
    // measured from it, so a small start delay does not add to their tolerance.
    const double started = server.clientsMade[0] - expected[0];
    EXPECT_NEAR(started, 0, 0.1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(server.clientsMade[i] - started, expected[i], 0.05) << "fresh connection " << i;
    Advance(1.0);
    EXPECT_EQ(PopUpText(), PlayWithFriendsModeManager::UnableToConnectText);
    EXPECT_FALSE(MatchScreen(InGameScreens::LoadingScreen));

    ASSERT_TRUE(Tap(MatchScreen(InGameScreens::Message), "Panel/Dual/Yes"));
    EXPECT_TRUE(MatchScreen(InGameScreens::LoadingScreen)) << "Yes starts the wait again";
    // The wait has started over at its one-second pause, so 0.3 s here and the second below reach
    // its first check.
    ConnectMatch();
    Advance(1.0);
    std::vector<std::string> sent = Emitted(server);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 17), "createPrivateRoom");
}

TEST_F(PrivateRoomTest, AJoinerTypesACodeSeesTheRoomsTermsAndJoinsIt) {
    platform::Node* screen = JoinerAtCodeEntry();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::JoinRoom);
    EXPECT_TRUE(Emitted(server).empty()) << "a joiner sends nothing on connect";

    ASSERT_TRUE(Tap(screen, "JoinRoom/submit_room_code"));
    EXPECT_EQ(PopUpText(), PlayWithFriendsModeManager::EnterRoomCodeText);
    // An empty code is refused on the screen itself and costs no request.
    EXPECT_TRUE(Emitted(server).empty());
    ASSERT_TRUE(Tap(MatchScreen(InGameScreens::Message), "Panel/Single/Ok"));

    screen->Find("JoinRoom/RoomCode")->GetComponent<platform::InputField>()->SetText("123");
    ASSERT_TRUE(Tap(screen, "JoinRoom/submit_room_code"));
    Advance(0.3);
    EXPECT_EQ(Emitted(server), std::vector<std::string>{R"(getPrivateRoomDetails {"tableId":"123"})"});
    ServerSends("getPrivateRoomDetails", R"([{"success":"0","message":"Room not found","tableId":"123"}])");
    EXPECT_EQ(PopUpText(), PlayWithFriendsModeManager::RoomNotFoundText);
    EXPECT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::JoinRoom) << "he may type another code";
    ASSERT_TRUE(Tap(MatchScreen(InGameScreens::Message), "Panel/Single/Ok"));

    screen->Find("JoinRoom/RoomCode")->GetComponent<platform::InputField>()->SetText("4815162342");
    ASSERT_TRUE(Tap(screen, "JoinRoom/submit_room_code"));
    Advance(0.3);
    // Throws away the details request, so that the join is the one request counted below.
    Emitted(server);
    ServerSends("getPrivateRoomDetails", Details("50.5", 4, "Quick", "4815162342"));
    EXPECT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::RoomDetails);
    EXPECT_EQ(Match().entryAmount, "50.5");
    // The fee counts in whole coins: 50.5 becomes 50, and four players at 10 % pay 50 x 4 x 0.9 =
    // 180.00, not 181.80. The texts keep the fee as the server sent it.
    EXPECT_EQ(Manager(screen).EntryAmount(), 50);
    EXPECT_EQ(Match().numberOfPlayers, 4);
    EXPECT_TRUE(Match().isQuickMode);
    EXPECT_EQ(Match().winnigAmount, "180.00");
    EXPECT_EQ(TextAt(screen, "RoomDetails/Coin/Text"), "100");
    EXPECT_EQ(TextAt(screen, "RoomDetails/Winning/Text"), "180.00");
    EXPECT_EQ(TextAt(screen, "RoomDetails/Entry/Text"), "50.5");

    ASSERT_TRUE(Tap(screen, "RoomDetails/play_details"));
    Advance(0.5);
    EXPECT_TRUE(MatchScreen(InGameScreens::SearchingScreen));
    std::vector<std::string> sent = Emitted(server);
    ASSERT_EQ(sent.size(), 1u);
    // Room, player count, mode and fee all come from the server's details, replacing the 2 players
    // and 10.00 set at the start. The body compared has no client seed; that is counted separately
    // below.
    EXPECT_EQ(
        sent[0],
        R"(joinPrivateRoom {"userId":"7","roomId":"friends","players":"4","color":"Blue","type":"Real","gameMode":"Quick","value":"50.5","tableId":"4815162342","isFree":"No","playerType":"Real"})");
    EXPECT_EQ(clientSeedsSent.size(), 1u) << "the join carries the match's client seed";
}

TEST_F(PrivateRoomTest, ABalanceBelowTheWholeFeeCannotJoinAndAnEqualOneCan) {
    struct Case {
        std::string coins;
        bool joins;
    };
    // A fee of 50.5 is weighed as 50: 49.99 falls short, while 50 is enough although it is below
    // 50.5.
    for (const Case& c : std::vector<Case>{{"49.99", false}, {"50", true}}) {
        Game().GetPlayerPersonalDetails().coins = c.coins;
        platform::Node* screen = JoinerAtCodeEntry();
        ASSERT_NE(screen, nullptr);
        // The details are pushed without a code having been submitted; the screen moves to the
        // room's terms on the event alone.
        ServerSends("getPrivateRoomDetails", Details("50.5", 2, "Classic", "99"));
        Emitted(server);
        ASSERT_TRUE(Tap(screen, "RoomDetails/play_details"));
        Advance(0.5);
        EXPECT_EQ(Emitted(server).size(), c.joins ? 1u : 0u) << c.coins;
        EXPECT_EQ(bool(MatchScreen(InGameScreens::SearchingScreen)), c.joins) << c.coins;
        if (!c.joins) {
            EXPECT_EQ(PopUpText(), PlayWithFriendsModeManager::InsufficientBalanceText);
        }
    }
}

TEST_F(PrivateRoomTest, BackOnTheRoomDetailsReturnsAJoinerToAnEmptyCodeEntry) {
    platform::Node* screen = JoinerAtCodeEntry();
    ASSERT_NE(screen, nullptr);
    screen->Find("JoinRoom/RoomCode")->GetComponent<platform::InputField>()->SetText("99");
    ServerSends("getPrivateRoomDetails", Details("10", 2, "Classic", "99"));
    ASSERT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::RoomDetails);
    // Calls the back-key handler directly, in place of tapping a node. On the room's terms it goes
    // one step back; from the code entry, back leaves the match.
    Manager(screen).OnClickOnBackKey();
    EXPECT_EQ(Manager(screen).GetActiveScreen(), PlayWithFriendsScreens::JoinRoom);
    EXPECT_EQ(screen->Find("JoinRoom/RoomCode")->GetComponent<platform::InputField>()->GetText(), "");
    EXPECT_EQ(Game().GetSceneName(), GameScenes::InGame);
    ASSERT_TRUE(Tap(screen, "JoinRoom/back"));
    Advance(5.0);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu) << "back on the code entry leaves the table";
}

TEST_F(PrivateRoomTest, AFailedRoomListSaysWhyAndOkLeavesTheMatch) {
    struct Case {
        std::string answer;
        std::string error;
        std::string shown;
    };
    // A transport error is shown in its own words, an empty answer without an error gets one fixed
    // text and a refused status another. The texts are compared letter by letter, so they must
    // change together with the screen's.
    for (const Case& c : std::vector<Case>{{"", "Server not reachable", "Server not reachable"},
                                           {"", "", "Server response not found"},
                                           {R"({"status":false})", "", "Serever response not valid."}}) {
        OpenPrivateRoom(false);
        Answer(c.answer, c.error);
        EXPECT_EQ(PopUpText(), c.shown);
        ASSERT_TRUE(Tap(MatchScreen(InGameScreens::Message), "Panel/Single/Ok"));
        // Leaving runs on timers, so the scene is read after five seconds have passed.
        Advance(5.0);
        EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu) << c.shown;
    }
}

}  // namespace
