/*
 * Tests the match connection end to end: a fake server stands in for the network, a recorder
 * stands in for the match driver, the private-room screen and the pop-ups, and a scheduler moved
 * by hand supplies the time. Requests go through an outgoing queue and most events through an
 * incoming one, each with a step of 0.2 s, so the tests compare time-stamped lines on both sides.
 * Around that they cover the life of a connection: first connect, loss, retries, rejoin, replay of
 * uncertain plays, reset and resume. The final part feeds in dice proofs and checks the verdict. A
 * test that starts more than one match removes the old scene before starting the next.
 */
#include "FakeGameServer.h"
#include "TemporaryFolder.h"
#include "TestEngine.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "online/JoiningRequestData.h"
#include "online/SocketController.h"

#include <gtest/gtest.h>

#include "tests/dice/IndependentDice.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Json;

// The match driver, the private-room screen and the screens, each writing what it is asked into one log.
class Recorder final : public OnlineMatchListener, public PrivateRoomListener, public SocketScreens {
public:
    // Keeps a reference for the time stamps, so the server must outlive the recorder.
    explicit Recorder(FakeGameServer& server) : server_(server) {}

    std::vector<std::string> log;
    // The callbacks of the latest pop-up, kept so that a test can press its buttons. The pop-up
    // with a single button fills yes and leaves no as it was.
    std::function<void()> yes;
    std::function<void()> no;

    void OnPlayerDataFound(const std::string& data) override { Write("OnPlayerDataFound " + data); }
    void OnMatchStartCountDownFound(const std::string& data) override { Write("OnMatchStartCountDownFound " + data); }
    void OnPlayerTurnCountDownFound(const std::string& data) override { Write("OnPlayerTurnCountDownFound " + data); }
    void OnDiceResultFound(const std::string& data) override { Write("OnDiceResultFound " + data); }
    void OnTokenMoveEventFound(const std::string& data) override { Write("OnTokenMoveEventFound " + data); }
    void OnMessageFound(const std::string& data) override { Write("OnMessageFound " + data); }
    void OnBotFound(const std::string& data) override { Write("OnBotFound " + data); }
    void LoadMainMenu() override { Write("LoadMainMenu"); }
    void ShowMessageAndChat(const std::string& from, const std::string& to, const std::string& title,
                            const std::string& desc) override {
        Write("ShowMessageAndChat " + from + " " + to + " " + title + " " + desc);
    }
    void OnRoomDataFound(const std::string& data) override { Write("OnRoomDataFound " + data); }
    void ShowSocketMessage(const std::string& text) override { Write("ShowSocketMessage " + text); }
    void CloseSocketMessage() override { Write("CloseSocketMessage"); }
    void ShowLoadingScreen() override { Write("ShowLoadingScreen"); }
    void CloseLoadingScreen() override { Write("CloseLoadingScreen"); }
    // The button's label goes into the line in brackets, as in [OK]; the version with two buttons
    // writes both, as in [Retry|Cancel].
    void ShowMessage(const std::string& text, std::function<void()> onOk, const std::string& ok) override {
        yes = std::move(onOk);
        Write("ShowMessage " + text + " [" + ok + "]");
    }
    void ShowMessage(const std::string& text, std::function<void()> onYes, std::function<void()> onNo,
                     const std::string& yesText, const std::string& noText) override {
        yes = std::move(onYes);
        no = std::move(onNo);
        Write("ShowMessage " + text + " [" + yesText + "|" + noText + "]");
    }

    // Hands over the lines and leaves the log empty, so that the next check sees only what
    // happened after this one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

private:
    // The stamp is the time followed by a space, such as "0.2 ". Below 10 s it is four characters
    // long, which is why some tests cut it off with substr(4); the others look for the first
    // space.
    void Write(const std::string& line) { log.push_back(server_.Stamp() + line); }
    FakeGameServer& server_;
};

// Timers resolve at the first frame at or after they are due while the event pump watches every frame.
constexpr double OneFrame = 1.0 / 60;

class SocketControllerTest : public ::testing::Test {
protected:
    // The order of these members matters: the server is built on the scheduler of test and the
    // recorder on the server, and they are destroyed in the reverse order.
    platform::TemporaryFolder folder{"online"};
    platform::TestEngine test;
    FakeGameServer server{test.scheduler};
    Recorder recorder{server};
    std::unique_ptr<GlobalGameManager> manager;
    // Owned by its scene node, not by the fixture. After RemoveAllScenes the pointer is stale
    // until StartController sets it again.
    SocketController* controller = nullptr;
    // Read through a callback each time the controller asks, so a test can cut the network in the
    // middle of a match.
    bool internet = true;
    // The controller draws its client seed as the game does, instead of the fixed "seed-1".
    bool isSeedDrawn = false;

    void SetUp() override {
        // Open returns an error text; an empty one means that the store is ready.
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        manager = std::make_unique<GlobalGameManager>(test.engine);
        manager->SetUserId("7");
        MatchDetails& match = manager->GetMatchDetails();
        // These details show up word for word in the expected request bodies: room R10, four
        // players, Green and a value of 10.00.
        match.gameMode = GameMode::ONLINE;
        match.roomId = "R10";
        match.numberOfPlayers = 4;
        match.userChoosenColor = BoardColors::GREEN;
        match.entryAmount = "10.00";
        // The flag is static and would carry over from one test to another, so it is cleared both
        // before and after each test.
        GlobalGameManager::isPreviousMatchTableFound = false;
    }
    void TearDown() override {
        // The scene with the controller goes first, while the manager that holds its match details
        // still exists.
        test.engine.GetStage().RemoveAllScenes();
        manager.reset();
        PlayerPrefsData::Close();
        GlobalGameManager::isPreviousMatchTableFound = false;
    }

    // The match scene with the controller on a node of its own, started at time 0.
    SocketController& StartController(bool withListeners = true) {
        SocketController::Dependencies dependencies;
        dependencies.createClient = server.Factory();
        dependencies.isInternetAvailable = [this] { return internet; };
        dependencies.sessionToken = [] { return std::string("session-token"); };
        // When a test wants a drawn seed the callback is left unset, and the controller falls back
        // to its own way of drawing one.
        if (!isSeedDrawn) dependencies.drawClientSeed = [] { return std::string("seed-1"); };
        platform::Node& scene = test.AddScene("InGame");
        controller = &scene.CreateChild("SocketController").AddComponent<SocketController>(dependencies);
        // The listeners are attached before any time passes, so that no event can be handled
        // without them unless the test asks for that.
        controller->SetScreens(&recorder);
        if (withListeners) {
            controller->SetMatchListener(&recorder);
            controller->SetPrivateRoomListener(&recorder);
        }
        test.scheduler.Advance(0);
        return *controller;
    }
    void Advance(double seconds) { test.scheduler.Advance(seconds); }
    // Connects the newest client and lets the pumps handle the connect (and send a join request).
    void ConnectAndSettle() {
        server.Newest()->Connect();
        // One step of 0.2 s is enough for both queues: the connect is handled and the join it
        // causes leaves within it.
        Advance(0.2);
    }
    void ServerSends(const std::string& event, const std::string& arguments) {
        ASSERT_NE(server.Newest(), nullptr);
        // A failure here ends only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(server.Newest()->Send(event, arguments)) << event;
    }
    std::string LastEmitted() const { return server.emitted.empty() ? "" : server.emitted.back(); }
    // Brings a connected match to Game_Running, as the match driver does when it seats the board.
    void RunningMatch() {
        StartController();
        ConnectAndSettle();
        // The state is set by hand because the recorder, which takes the place of the match
        // driver, does not do it. The clock is left at 0.2 s, which is where the stamps expected
        // in the tests begin.
        controller->SetSocketState(SocketState::Game_Running);
        server.emitted.clear();
        recorder.Take();
    }
};

TEST_F(SocketControllerTest, ConnectsToTheGameServerAddressWithTheSessionTokenAndJoinsTheChosenRoom) {
    StartController();
    ASSERT_EQ(server.clientsMade.size(), 1u);
    const platform::SocketIoOptions& options = server.Newest()->Options();
    EXPECT_EQ(options.address, GameConstant::SOCKET_BASE_URL);
    // The token travels in the authentication data of the connection and not in a request body.
    EXPECT_EQ(options.auth, (Json{{"token", "session-token"}}));
    EXPECT_DOUBLE_EQ(options.connectTimeoutSeconds, 4.0);
    EXPECT_EQ(controller->GetSocketState(), SocketState::Connecting);
    EXPECT_EQ(SocketController::instance, controller);

    ConnectAndSettle();
    EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
    // The first request leaves at 0.2 s with all its values as text, even the player count.
    EXPECT_EQ(server.emitted,
              std::vector<std::string>{
                  R"(0.2 joinRoom {"userId":"7","roomId":"R10","players":"4","color":"Green","type":"Real",)"
                  R"("gameMode":"Classic","value":"10.00","isFree":"No","playerType":"Real","clientSeed":"seed-1"})"});
}

TEST_F(SocketControllerTest, TheJoinRequestNamesTheColourAndTheModeAsTheServerReadsThem) {
    const std::vector<std::tuple<BoardColors, bool, std::string, std::string>> cases = {
        {BoardColors::BLUE, false, "Blue", "Classic"},          {BoardColors::YELLOW, true, "Yellow", "Quick"},
        {BoardColors::GREEN, false, "Green", "Classic"},        {BoardColors::RED, true, "Red", "Quick"},
        {static_cast<BoardColors>(7), false, "Red", "Classic"},
    };
    PlayerPersonalDetails player;
    player.userId = "7";
    MatchDetails match;
    match.numberOfPlayers = 2;
    for (const auto& [color, isQuick, colorText, modeText] : cases) {
        match.userChoosenColor = color;
        match.isQuickMode = isQuick;
        Json body = JoiningRequestData::Create(player, match).ToJson();
        EXPECT_EQ(body["color"], colorText);
        EXPECT_EQ(body["gameMode"], modeText);
        EXPECT_EQ(body["players"], "2");
        // A room that was not set is an empty text in a join, whereas the request to create a
        // private room sends null for it.
        EXPECT_EQ(body["roomId"], "");
    }
}

struct RequestCase {
    std::string label;
    // The call to be tested, kept as a function so that it runs after the controller has been
    // connected and given its table.
    std::function<void(SocketController&)> make;
    std::string sent;
};

TEST_F(SocketControllerTest, EveryRequestLeavesWithItsExactBody) {
    std::vector<RequestCase> cases = {
        {"leave", [](SocketController& c) { c.LeaveTable(); }, R"(leftFromTable "")"},
        {"move", [](SocketController& c) { c.SendTokenMoveEvent("active", 2); },
         R"(moveToken {"status":"active","tokenIndex":2,"tableId":"T9","userId":"7","playerType":"Real"})"},
        {"chat", [](SocketController& c) { c.SendMessage("8", "m", "h\xc3\xa9llo"); },
         R"(sendMessage {"from":"7","to":"8","title":"m","desc":"h\u00e9llo","tableId":"T9","userId":"7","playerType":"Real"})"},
        {"create room", [](SocketController& c) { c.SendCreateRoomRequest(); },
         R"(createPrivateRoom {"players":"4","gameMode":"Classic","betValue":"10.00","roomId":"R10","isFree":"No","playerType":"Real",)"
         R"("clientSeed":"seed-1"})"},
        {"room details", [](SocketController& c) { c.GetRoomDetails("ROOM1"); },
         R"(getPrivateRoomDetails {"tableId":"ROOM1"})"},
        {"join private room", [](SocketController& c) { c.SendPrivateRoomJoiningRequst("ROOM1"); },
         R"(joinPrivateRoom {"userId":"7","roomId":"R10","players":"4","color":"Green","type":"Real","gameMode":"Classic",)"
         R"("value":"10.00","tableId":"ROOM1","isFree":"No","playerType":"Real","clientSeed":"seed-1"})"},
    };
    for (int face = 0; face < 6; ++face) {
        // The face is counted from 0 in the game and from 1 on the wire, so index 0 is sent as 1
        // and index 5 as 6. The loop variable is captured by value, since the call is made after
        // the loop has ended.
        cases.push_back({"dice " + std::to_string(face), [face](SocketController& c) { c.SendDiceRequest(face); },
                         R"(diceRoll {"isTest":"Yes","diceNumber":)" + std::to_string(face + 1) +
                             R"(,"tableId":"T9","userId":"7","playerType":"Real"})"});
    }
    StartController();
    ConnectAndSettle();
    // The table has to be known before the calls are made, because the bodies name it.
    controller->SetTableId("T9");
    for (const RequestCase& request : cases) {
        request.make(*controller);
        // Waits one sending step after each call, so that the last line emitted belongs to this
        // request.
        Advance(0.2);
        std::string sent = LastEmitted();
        EXPECT_EQ(sent.substr(sent.find(' ') + 1), request.sent) << request.label;
    }
    // Of all these requests just the chat shows something at once: the player's own message
    // appears when it is made, at 0.6 s, with its letters unescaped and without waiting for the
    // server.
    EXPECT_EQ(recorder.log, std::vector<std::string>{"0.6 ShowMessageAndChat 7 8 m h\xc3\xa9llo"});
}

TEST_F(SocketControllerTest, AnUnsetRoomIsSentAsNullWhenCreatingAPrivateRoom) {
    manager->GetMatchDetails().roomId = "";
    // A friends' match sends nothing on connecting, so the request to create the room is the only
    // line expected below.
    manager->GetMatchDetails().gameMode = GameMode::PlAY_WITH_FRIENDS;
    manager->GetMatchDetails().isQuickMode = true;
    StartController();
    ConnectAndSettle();
    controller->SendCreateRoomRequest();
    Advance(0.2);
    EXPECT_EQ(server.emitted,
              std::vector<std::string>{R"(0.4 createPrivateRoom {"players":"4","gameMode":"Quick","betValue":"10.00",)"
                                       R"("roomId":null,"isFree":"No","playerType":"Real","clientSeed":"seed-1"})"});
}

TEST_F(SocketControllerTest, RequestsLeaveOneEvery0_2sInTheOrderTheyWereMade) {
    StartController();
    ConnectAndSettle();
    // Drops the join sent on connecting, so that the three requests made now are the whole record.
    server.emitted.clear();
    controller->SendDiceRequest(2);
    controller->SendTokenMoveEvent("active", 1);
    controller->LeaveTable();
    Advance(1.0);
    ASSERT_EQ(server.emitted.size(), 3u);
    // All three were made at 0.2 s. The pump steps every 0.2 s, so they leave at 0.4, 0.6 and 0.8
    // s and keep their order.
    EXPECT_EQ(server.emitted[0].substr(0, 12), "0.4 diceRoll");
    EXPECT_EQ(server.emitted[1].substr(0, 13), "0.6 moveToken");
    EXPECT_EQ(server.emitted[2], R"(0.8 leftFromTable "")");
}

// An event that finds the pump idle is handed over at once; a burst then goes one every 0.2 s, in order.
TEST_F(SocketControllerTest, ABurstOfServerEventsIsHandledInArrivalOrderTheFirstAtOnceThenOneEvery0_2s) {
    RunningMatch();
    ServerSends("diceResult", R"([{"userId":"8","diceNumber":3}])");
    ServerSends("diceResult", R"([{"userId":"9","diceNumber":5}])");
    ServerSends("moveTokenResult", R"([{"userId":"8","tokenIndex":2,"diceNum":3}])");
    Advance(0.1);
    // After 0.1 s just the first event may have been handled; the second is due at 0.4 s and the
    // third at 0.6 s.
    EXPECT_EQ(recorder.log.size(), 1u);
    Advance(0.6);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{R"(0.2 OnDiceResultFound [{"userId":"8","diceNumber":3}])",
                                        R"(0.4 OnDiceResultFound [{"userId":"9","diceNumber":5}])",
                                        R"(0.6 OnTokenMoveEventFound [{"userId":"8","tokenIndex":2,"diceNum":3}])"}));
}

// The turn countdown only shows the time left, and comes every second and right after each report: it is
// shown as it comes and takes no place in the queue, so it never holds an opponent's move back.
TEST_F(SocketControllerTest, TheTurnCountdownIsShownAsItComesAndHoldsNoMoveBack) {
    RunningMatch();
    // The report is queued first and waits for the next frame, while the countdown sent after it
    // is passed on during the call itself. That is why the countdown comes first in the log
    // although both lines carry 0.2.
    ServerSends("playerObject", "[[]]");
    ServerSends("rollDiceTimer", "[20]");
    Advance(0.05);
    // The move arrives at 0.25 s and is handled at 0.4 s, one step after the report. Had the
    // countdown taken a place in the queue, the move would have come at 0.6 s.
    ServerSends("moveTokenResult", R"([{"userId":"8","tokenIndex":2,"diceNum":3}])");
    Advance(0.2);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"0.2 OnPlayerTurnCountDownFound [20]", "0.2 OnPlayerDataFound [[]]",
                                        R"(0.4 OnTokenMoveEventFound [{"userId":"8","tokenIndex":2,"diceNum":3}])"}));
}

struct DispatchCase {
    std::string event;
    std::string arguments;
    std::string handled;  // the recorder's line, empty when the event is dropped
};

TEST_F(SocketControllerTest, EveryEventKindReachesItsConsumerAndIsDroppedWithoutOne) {
    // The arguments must reach the consumer as the same text the server sent. The last four events
    // write no line: a successful reconnect reply needs no pop-up, and the other three have no
    // call on the recorder.
    const std::vector<DispatchCase> cases = {
        {"playerObject", R"([[{"userId":"7"}]])", R"(OnPlayerDataFound [[{"userId":"7"}]])"},
        {"startRoundWaiting", "[9]", "OnMatchStartCountDownFound [9]"},
        {"rollDiceTimer", "[15]", "OnPlayerTurnCountDownFound [15]"},
        {"diceResult", R"([{"userId":"8","diceNumber":6}])", R"(OnDiceResultFound [{"userId":"8","diceNumber":6}])"},
        {"moveTokenResult", R"([{"userId":"8","tokenIndex":0,"diceNum":1}])",
         R"(OnTokenMoveEventFound [{"userId":"8","tokenIndex":0,"diceNum":1}])"},
        {"sendMessage", R"([{"from":"8","to":"7","title":"c","desc":"Rose"}])",
         R"(OnMessageFound [{"from":"8","to":"7","title":"c","desc":"Rose"}])"},
        {"isBotWinner", R"(["Yes"])", R"(OnBotFound ["Yes"])"},
        {"getPrivateRoomDetails", R"([{"success":"1","tableId":"ROOM"}])",
         R"(OnRoomDataFound [{"success":"1","tableId":"ROOM"}])"},
        {"userReconnectMsg", R"(["Reconnect Success"])", ""},
        {"reconnect_attempt", "[1]", ""},
        {"singlePlayerObj", "[{}]", ""},
        {"onlinePlayerCount", R"([{"online":3,"private":1}])", ""},
    };
    // The second round runs without match driver and private-room screen; the events have to be
    // taken from the queue all the same, without a line and without a change of state.
    for (bool withListeners : {true, false}) {
        StartController(withListeners);
        ConnectAndSettle();
        recorder.Take();
        for (const DispatchCase& dispatch : cases) {
            ServerSends(dispatch.event, dispatch.arguments);
            // Leaves each event its own step of the queue, so that whatever is taken next belongs
            // to it.
            Advance(0.2);
            std::vector<std::string> handled = recorder.Take();
            if (dispatch.handled.empty() || !withListeners) {
                EXPECT_TRUE(handled.empty()) << dispatch.event << (withListeners ? "" : " without listeners");
            } else {
                ASSERT_EQ(handled.size(), 1u) << dispatch.event;
                EXPECT_EQ(handled[0].substr(handled[0].find(' ') + 1), dispatch.handled);
            }
        }
        EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
        test.engine.GetStage().RemoveAllScenes();
    }
}

TEST_F(SocketControllerTest, AReconnectReplyWithoutSuccessOffersOnlyTheWayBackToTheMainMenu) {
    RunningMatch();
    ServerSends("userReconnectMsg", R"(["Table not found"])");
    Advance(0.2);
    // The label in brackets shows that there is one button: a match that cannot be found offers no
    // retry.
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"0.2 ShowMessage Previous match not found [OK]"});
    recorder.yes();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"0.4 LoadMainMenu"});
}

TEST_F(SocketControllerTest, ConnectSendsWhatTheMatchNeedsOnceAndOnlyInTheFirstConnection) {
    struct Case {
        GameMode mode;
        bool resuming;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {GameMode::ONLINE, false, "joinRoom"},
        {GameMode::PlAY_WITH_FRIENDS, false, ""},
        {GameMode::ONLINE, true,
         R"(userReconnect {"userId":"7","tableId":"STORED","playerType":"Real","clientSeed":"seed-1"})"},
    };
    for (const Case& wanted : cases) {
        manager->GetMatchDetails().gameMode = wanted.mode;
        // The stored table is set in each of the rows, but only the resuming one may send it; the
        // plain online match has to ask for a new table.
        manager->GetMatchDetails().tableId = "STORED";
        GlobalGameManager::isPreviousMatchTableFound = wanted.resuming;
        server.emitted.clear();
        StartController();
        ConnectAndSettle();
        // A connect that comes while the connection has already been set up must not repeat the
        // request, or the player would ask for a second seat.
        server.Newest()->Connect();  // a second connect only closes the status screen
        Advance(1.0);
        std::vector<std::string> sent;
        for (const std::string& line : server.emitted) sent.push_back(line.substr(4));
        if (wanted.sent.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            // Compares as many characters as the row gives, so a short entry checks the kind of
            // request and a long one the whole body.
            EXPECT_EQ(sent[0].substr(0, wanted.sent.size()), wanted.sent);
        }
        EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
        EXPECT_EQ(recorder.Take().back().substr(4), "CloseSocketMessage");
        test.engine.GetStage().RemoveAllScenes();
    }
}

TEST_F(SocketControllerTest, ALostConnectionIsRetriedWithFreshClientsAndThenThePlayerIsAsked) {
    RunningMatch();
    // Forgets the first client, so that the list holds just those made by the reconnect procedure.
    server.clientsMade.clear();
    server.Newest()->Drop();
    Advance(0.2);
    EXPECT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
    EXPECT_TRUE(controller->IsProcedureRunning());
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"0.2 ShowSocketMessage ReConnecting"});
    server.Newest()->Drop();  // a second loss while the procedure runs starts nothing new
    Advance(29.0);
    // The procedure starts in the frame after the loss, when the pump hands it over, and its timers resolve
    // at frames.
    std::vector<double> wanted = {0.2};
    // The first fresh client comes with the loss, the next one second later and then one every
    // three seconds: 0.2, 1.2, 4.2 and so on up to 28.2, eleven in all.
    for (double at = 1.2; at < 29.5; at += 3) wanted.push_back(at);
    ASSERT_EQ(server.clientsMade.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(server.clientsMade[i], wanted[i] + OneFrame, OneFrame) << i;
    // While the retries run nothing new is shown; the status text from the start of the procedure
    // stays.
    EXPECT_TRUE(recorder.log.empty());

    // The procedure gives up 30 s after the loss at 0.2 s. Its status screen has to be closed
    // before the question appears.
    Advance(1.0);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"30.2 CloseSocketMessage",
                                        "30.2 ShowMessage ReConnect Attempt failed, please check your network "
                                        "connection [Retry|Cancel]"}));
    EXPECT_FALSE(controller->IsProcedureRunning());
    // Retry starts the whole procedure over, with a fresh client at once and the status text shown
    // again.
    recorder.yes();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"30.4 ShowSocketMessage ReConnecting"});
    EXPECT_TRUE(controller->IsProcedureRunning());
    EXPECT_NEAR(server.clientsMade.back(), 30.4, OneFrame);
    // The no of the earlier question is still held by the recorder. It leads back to the main
    // menu.
    recorder.no();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"30.4 LoadMainMenu"});
}

TEST_F(SocketControllerTest, AReconnectedClientAsksForTheTableAndTheNextReportResumesTheMatch) {
    RunningMatch();
    controller->SetTableId("T9");
    server.Newest()->Drop();
    Advance(2.0);  // the procedure runs; the fresh client of 1.4 s connects
    server.Newest()->Connect();
    Advance(1.0);
    // The procedure ends with the connection, but the match is not resumed yet: the state stays at
    // reconnecting until the server's next report.
    EXPECT_FALSE(controller->IsProcedureRunning());
    ASSERT_EQ(server.emitted.size(), 1u);
    EXPECT_EQ(server.emitted[0].substr(4),
              R"(userReconnect {"userId":"7","tableId":"T9","playerType":"Real","clientSeed":"seed-1"})");
    EXPECT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
    // Clears the lines written during the cut, so that the two expected next come from the report
    // alone.
    recorder.Take();
    ServerSends("playerObject", "[[]]");
    Advance(0.2);
    EXPECT_EQ(controller->GetSocketState(), SocketState::Game_Running);
    std::vector<std::string> said = recorder.Take();
    ASSERT_EQ(said.size(), 2u);
    // The status screen closes before the report is passed on, so the match continues with a clear
    // view of the board.
    EXPECT_EQ(said[0].substr(said[0].find(' ') + 1), "CloseSocketMessage");
    EXPECT_EQ(said[1].substr(said[1].find(' ') + 1), "OnPlayerDataFound [[]]");
}

// A move made while the connection is down waits for the next one, behind the request that binds the new
// connection to the seat: the server takes a match's requests only on the seat's connection.
TEST_F(SocketControllerTest, ARequestMadeWhileTheConnectionIsDownLeavesAfterTheReconnectRequest) {
    RunningMatch();
    controller->SetTableId("T9");
    server.Newest()->Drop();
    Advance(0.3);
    // Made while no connection is up, so it has to stay in the queue; losing it would cost the
    // player the move.
    controller->SendTokenMoveEvent("active", 2);
    Advance(1.5);  // the fresh client of 1.4 s is not connected yet
    EXPECT_TRUE(server.emitted.empty());
    server.Newest()->Connect();
    Advance(1.0);
    ASSERT_EQ(server.emitted.size(), 1u) << "nothing before the new connection is bound to the seat";
    EXPECT_EQ(server.emitted[0].substr(4, 13), "userReconnect");
    // Two events bind the connection again: the server's confirmation and the report that follows
    // it. The waiting move may leave after them.
    ServerSends("userReconnectMsg", R"(["Reconnect Success"])");
    ServerSends("playerObject", "[[]]");
    Advance(1.0);
    ASSERT_EQ(server.emitted.size(), 2u);
    // This body has no diceRoll field, because the empty report named no turn. The tests below,
    // whose reports do name one, expect it.
    EXPECT_EQ(server.emitted[1].substr(4),
              R"(moveToken {"status":"active","tokenIndex":2,"tableId":"T9","userId":"7","playerType":"Real"})");
}

// A report whose turn is the given seat's roll; nobody is on turn for an empty seat.
std::string ReportWithTurn(const std::string& onTurn, int rollNumber) {
    Json report = Json::array();
    for (const char* userId : {"7", "8"}) {
        // A seat that is not on turn carries -1 as its roll, so a report with nobody on turn names
        // no roll at all.
        const bool isTurn = onTurn == userId;
        report.push_back({{"userId", userId}, {"isturn", isTurn}, {"diceRoll", isTurn ? rollNumber : -1}});
    }
    // The report becomes the single argument of the event, which gives the outer of the two
    // brackets.
    return Json::array({report}).dump();
}

// A roll and a move sent just before a cut may never have reached the server. The report that follows the
// rejoin tells: while it still names their turn, they go again, once, right behind the rejoin and before a
// move made during the cut; a later turn, or none, shows the server had them (or let the turn pass). A report
// naming the turn of plays still to go shows the table before them and is kept from the match.
TEST_F(SocketControllerTest, PlaysSentBeforeACutGoAgainOnceAfterTheRejoinUnlessAReportShowsTheServerHasThem) {
    // The diceRoll of 4 is the number from the report that opened the turn. It ties a play to its
    // turn, so that a later report can show whether the server has had the play.
    const std::string roll =
        R"(diceRoll {"isTest":"Yes","diceNumber":3,"tableId":"T9","userId":"7","playerType":"Real","diceRoll":4})";
    const std::string move =
        R"(moveToken {"status":"active","tokenIndex":2,"tableId":"T9","userId":"7","playerType":"Real","diceRoll":4})";
    // The move made during the cut carries the number of the latest report before the cut, which
    // is 5 in the last row and 4 in the others.
    const auto moveDuringCut = [](int rollNumber) {
        return R"(moveToken {"status":"active","tokenIndex":1,"tableId":"T9","userId":"7","playerType":"Real","diceRoll":)" +
               std::to_string(rollNumber) + "}";
    };
    // With roll 4 played before the cut, a report that still names 4 means both plays may be lost,
    // so they go again. One that names 5, another seat or nobody means they arrived. In the last
    // row 5 was reported before the cut, so the old plays are settled; the held report is due to
    // the new move, which belongs to turn 5.
    const struct {
        const char* name;
        std::string reportBeforeCut;  // after the plays were sent, empty for none
        std::string reportAfterRejoin;
        std::vector<std::string> sentAfterRejoin;
        bool isReportHeld;
    } cases[] = {
        {"the server shows the plays' turn still", "", ReportWithTurn("7", 4), {roll, move, moveDuringCut(4)}, true},
        {"the player plays again", "", ReportWithTurn("7", 5), {moveDuringCut(4)}, false},
        {"the turn passed on", "", ReportWithTurn("8", 5), {moveDuringCut(4)}, false},
        {"nobody is on turn", "", ReportWithTurn("", 0), {moveDuringCut(4)}, false},
        {"a report before the cut showed them",
         ReportWithTurn("7", 5),
         ReportWithTurn("7", 5),
         {moveDuringCut(5)},
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        RunningMatch();
        controller->SetTableId("T9");
        // Opens the turn with roll number 4 before anything is played, so that the plays can be
        // tied to it.
        ServerSends("playerObject", ReportWithTurn("7", 4));
        Advance(0.2);
        controller->SendDiceRequest(2);
        controller->SendTokenMoveEvent("active", 2);
        // Two requests need two steps of 0.2 s, so both have left before the connection is cut.
        Advance(0.5);
        ASSERT_EQ(server.emitted.size(), 2u);
        if (!row.reportBeforeCut.empty()) ServerSends("playerObject", row.reportBeforeCut);
        Advance(0.2);
        // From here on the record holds just what leaves on the new connection.
        server.emitted.clear();
        server.Newest()->Drop();
        Advance(0.3);
        controller->SendTokenMoveEvent("active", 1);
        Advance(1.5);
        // The client connected here is one of the fresh ones the procedure has made in the
        // meantime; the dropped one is not used again.
        server.Newest()->Connect();
        Advance(1.0);
        ASSERT_EQ(server.emitted.size(), 1u);
        EXPECT_NE(server.emitted[0].find(" userReconnect "), std::string::npos);
        ServerSends("userReconnectMsg", R"(["Reconnect Success"])");
        // Clears the lines from before the report, so that the check below can tell whether this
        // report was passed on or kept back.
        recorder.Take();
        ServerSends("playerObject", row.reportAfterRejoin);
        Advance(3.0);
        std::vector<std::string> sent;
        // Starts at 1, because the first request is the rejoin already checked above.
        for (std::size_t index = 1; index < server.emitted.size(); ++index)
            sent.push_back(server.emitted[index].substr(server.emitted[index].find(' ') + 1));
        EXPECT_EQ(sent, row.sentAfterRejoin);
        const std::vector<std::string> said = recorder.Take();
        EXPECT_EQ(
            std::none_of(said.begin(), said.end(),
                         [](const std::string& line) { return line.find("OnPlayerDataFound") != std::string::npos; }),
            row.isReportHeld);
        // The match runs on even when the report was kept back: holding it protects the board, not
        // the state.
        EXPECT_EQ(controller->GetSocketState(), SocketState::Game_Running);
        test.engine.GetStage().RemoveAllScenes();
        server.emitted.clear();
    }
}

// A play sent again is as uncertain as the first time: a second cut before a report sends it once more.
TEST_F(SocketControllerTest, APlaySentAgainAndCutOffAgainGoesOnceMoreAfterTheNextRejoin) {
    RunningMatch();
    controller->SetTableId("T9");
    ServerSends("playerObject", ReportWithTurn("7", 4));
    Advance(0.2);
    controller->SendTokenMoveEvent("active", 2);
    // One step lets the move leave before the first cut, so it counts as sent and not as waiting.
    Advance(0.2);
    const std::string move =
        R"(moveToken {"status":"active","tokenIndex":2,"tableId":"T9","userId":"7","playerType":"Real","diceRoll":4})";
    for (int cut = 0; cut < 2; ++cut) {
        SCOPED_TRACE(cut);
        server.emitted.clear();
        server.Newest()->Drop();
        Advance(2.0);
        server.Newest()->Connect();
        Advance(1.0);
        ServerSends("userReconnectMsg", R"(["Reconnect Success"])");
        ServerSends("playerObject", ReportWithTurn("7", 4));
        Advance(3.0);
        // The rejoin and one move, in both rounds: the copies must not pile up, or the second cut
        // would send the move twice.
        ASSERT_EQ(server.emitted.size(), 2u);
        EXPECT_EQ(server.emitted[1].substr(server.emitted[1].find(' ') + 1), move);
    }
}

// Cut off as the match ended, the client gets the final report first and then hears the match is over: the
// report decides the match on the board, and no pop-up sends the player away from its result.
TEST_F(SocketControllerTest, AMatchThatEndedDuringACutIsDecidedByItsFinalReportWithoutThePopUp) {
    // The same end message is tried with and without a final report before it, since the report
    // alone decides whether the pop-up may appear.
    for (bool isReportSent : {true, false}) {
        SCOPED_TRACE(isReportSent);
        RunningMatch();
        controller->SetTableId("T9");
        server.Newest()->Drop();
        Advance(2.0);
        server.Newest()->Connect();
        Advance(1.0);
        recorder.Take();
        // Sent ahead of the end message. The events are handled in the order they arrive, so the
        // result is on the board when the message is read.
        if (isReportSent) ServerSends("playerObject", R"([[{"userId":"7","isWin":true}]])");
        ServerSends("userReconnectMsg", R"(["The match has ended"])");
        Advance(1.0);
        std::vector<std::string> said = recorder.Take();
        bool isPoppedUp = std::any_of(said.begin(), said.end(), [](const std::string& line) {
            return line.find("ShowMessage Previous match not found") != std::string::npos;
        });
        EXPECT_EQ(isPoppedUp, !isReportSent);
        bool isReported = std::any_of(said.begin(), said.end(), [](const std::string& line) {
            return line.find("OnPlayerDataFound") != std::string::npos;
        });
        EXPECT_EQ(isReported, isReportSent);
        test.engine.GetStage().RemoveAllScenes();
        Advance(0);
    }
}

// A cut while the table still fills ends in the waiting state again, so that the start report, or the
// report the reconnect brings, seats the board as on a connection that was never cut.
TEST_F(SocketControllerTest, ACutWhileTheTableFillsGoesBackToWaitingForOpponents) {
    StartController();
    ConnectAndSettle();
    ASSERT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
    server.Newest()->Drop();
    Advance(2.0);
    server.Newest()->Connect();
    Advance(1.0);
    ASSERT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
    ServerSends("userReconnectMsg", R"(["Reconnect Success"])");
    // A report in which the match has not started. Since the cut came while waiting, the state
    // returns to waiting and not to running.
    ServerSends("playerObject", R"([[{"userId":"7","isStart":false}]])");
    Advance(1.0);
    EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
}

// The server frees a waiting seat whose connection goes, and a join may be lost with the connection or still
// wait in the queue when it goes: a search cut before the game knew its table has none to rejoin. The answer
// that no match is found sends the join again (once, with the match's seed) instead of the pop-up, and the
// search goes on to the start report.
TEST_F(SocketControllerTest, ASearchCutBeforeItsTableStartedJoinsAgainWhenTheServerHasNoMatchForIt) {
    const std::string join = R"(joinRoom {"userId":"7","roomId":"R10","players":"4","color":"Green","type":"Real",)"
                             R"("gameMode":"Classic","value":"10.00","isFree":"No","playerType":"Real",)"
                             R"("clientSeed":"seed-1"})";
    const struct {
        const char* name;
        bool isJoinSent;  // before the cut; else it still waits in the queue
    } cases[] = {{"JoinLostWithTheConnection", true}, {"JoinStillQueued", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        StartController();
        server.Newest()->Connect();
        // Without this step the join is still in the queue when the connection drops, which is the
        // second of the two cases.
        if (row.isJoinSent) Advance(0.2);
        ASSERT_EQ(server.emitted.size(), row.isJoinSent ? 1u : 0u);
        server.Newest()->Drop();
        Advance(2.0);
        server.Newest()->Connect();
        Advance(1.0);
        ASSERT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
        ASSERT_FALSE(server.emitted.empty());
        // The game knows no table yet, so the rejoin goes out with an empty table id, and the
        // server cannot find a match for it.
        EXPECT_EQ(server.emitted.back().substr(server.emitted.back().find(' ') + 1),
                  R"(userReconnect {"userId":"7","tableId":"","playerType":"Real","clientSeed":"seed-1"})");
        server.emitted.clear();
        recorder.Take();

        ServerSends("userReconnectMsg", R"(["Previous match not found"])");
        Advance(1.0);
        std::vector<std::string> sent;
        for (const std::string& line : server.emitted) sent.push_back(line.substr(line.find(' ') + 1));
        // Exactly one join in both cases. In the second the original join was still queued, and
        // sending that one as well as a new one would ask for two seats.
        EXPECT_EQ(sent, std::vector<std::string>{join});
        EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
        // The space after the name keeps this from matching ShowMessageAndChat, which is a
        // different call.
        for (const std::string& said : recorder.Take()) EXPECT_EQ(said.find("ShowMessage "), std::string::npos) << said;

        // The search has to go on as if it had not been cut: the report reaches the match driver,
        // and the state stays at waiting because the match has not started.
        ServerSends("playerObject", R"([[{"userId":"7","isStart":false}]])");
        Advance(0.5);
        EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
        const std::vector<std::string> said = recorder.Take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].substr(said[0].find(' ') + 1), R"(OnPlayerDataFound [[{"userId":"7","isStart":false}]])");
        test.engine.GetStage().RemoveAllScenes();
        server.emitted.clear();
    }
}

// Only a search for a room the player chose is taken up again: a running match, a friends' room (which names
// its table) or a resumed table that the server no longer has ends with the pop-up, and no join goes.
TEST_F(SocketControllerTest, ARejoinAnsweredWithNoMatchEndsWithThePopUpOutsideACutSearch) {
    const struct {
        const char* name;
        GameMode mode;
        bool isResuming;  // a resumed table whose stored id is empty: only the resume tells it from a search
        bool isRunning;
    } cases[] = {{"ARunningMatch", GameMode::ONLINE, false, true},
                 {"AFriendsRoom", GameMode::PlAY_WITH_FRIENDS, false, false},
                 {"AResumedTable", GameMode::ONLINE, true, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        manager->GetMatchDetails().gameMode = row.mode;
        // The stored id is empty in all rows, so an empty table id alone cannot be what tells a
        // cut search from the other cases.
        manager->GetMatchDetails().tableId = "";
        GlobalGameManager::isPreviousMatchTableFound = row.isResuming;
        StartController();
        ConnectAndSettle();
        if (row.isRunning) controller->SetSocketState(SocketState::Game_Running);
        // The friends' room knows its table even before the match runs, and that is enough to rule
        // out a new search.
        if (row.mode == GameMode::PlAY_WITH_FRIENDS) controller->SetTableId("ROOM1");
        server.Newest()->Drop();
        Advance(2.0);
        server.Newest()->Connect();
        Advance(1.0);
        ASSERT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
        server.emitted.clear();
        recorder.Take();
        ServerSends("userReconnectMsg", R"(["Previous match not found"])");
        Advance(1.0);
        // The first request is read for the message just when the check fails, and then the list
        // is not empty.
        EXPECT_TRUE(server.emitted.empty()) << server.emitted.front();
        const std::vector<std::string> said = recorder.Take();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().substr(said.back().find(' ') + 1), "ShowMessage Previous match not found [OK]");
        test.engine.GetStage().RemoveAllScenes();
    }
}

TEST_F(SocketControllerTest, APlayerReportWithoutTheMatchDriverChangesNothing) {
    StartController(false);
    ConnectAndSettle();
    server.Newest()->Drop();
    Advance(0.2);
    ASSERT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
    server.Newest()->Connect();
    // With no match driver attached nobody can take the report, so it must not count as the
    // resume, and the state stays at reconnecting.
    ServerSends("playerObject", "[[]]");
    Advance(1.0);
    EXPECT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
}

TEST_F(SocketControllerTest, TheInternetWatchClosesTheConnectionOfARunningMatchWhenTheNetworkGoes) {
    RunningMatch();
    internet = false;
    // The network is already gone, but while the player waits for opponents the watch leaves the
    // connection alone. It acts once the match is running.
    controller->SetSocketState(SocketState::WaitingForOpponent);
    Advance(2.0);
    EXPECT_TRUE(server.Newest()->IsConnected());
    controller->SetSocketState(SocketState::Game_Running);
    Advance(2.0);
    // Closing the connection leads into the same reconnect procedure as a loss from the server's
    // side.
    EXPECT_EQ(controller->GetSocketState(), SocketState::ReConnecting);
    EXPECT_EQ(recorder.Take().front().substr(4), "ShowSocketMessage ReConnecting");
}

TEST_F(SocketControllerTest, ResettingTheConnectionDiscardsItsDisconnectAndStopsBothPumps) {
    RunningMatch();
    controller->LeaveTable();
    Advance(0.2);
    // The dice request is left waiting in the queue and the dice result below is left unhandled,
    // so that the reset has something to discard in both directions.
    controller->SendDiceRequest(1);
    ServerSends("diceResult", R"([{"userId":"8","diceNumber":2}])");
    controller->ResetConnection();
    EXPECT_FALSE(server.Newest()->IsConnected());
    EXPECT_EQ(controller->GetSocketState(), SocketState::NULL_);
    Advance(5.0);
    // Only the leave got out, at 0.4 s and before the reset. Five seconds later neither queue has
    // moved, and the disconnect caused by the reset has started no reconnect.
    EXPECT_EQ(server.emitted, std::vector<std::string>{R"(0.4 leftFromTable "")"});
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_FALSE(controller->IsProcedureRunning());
}

TEST_F(SocketControllerTest, AFailedFirstConnectionIsTriedAgainWithAFreshClient) {
    StartController();
    server.Newest()->Refuse();
    // The retry is due 3 s after the start: at 2.9 s there is still one client, at 3.1 s there are
    // two.
    Advance(2.9);
    EXPECT_EQ(server.clientsMade.size(), 1u);
    Advance(0.2);
    ASSERT_EQ(server.clientsMade.size(), 2u);
    EXPECT_NEAR(server.clientsMade[1], 3.0, OneFrame);
    ConnectAndSettle();
    EXPECT_EQ(controller->GetSocketState(), SocketState::WaitingForOpponent);
    // The refused attempt sent nothing, so the join leaves once, on the second client.
    EXPECT_EQ(server.emitted.size(), 1u);
}

TEST_F(SocketControllerTest, APracticeMatchMakesNoConnection) {
    manager->GetMatchDetails().gameMode = GameMode::OFFLINE;
    platform::Node& scene = test.AddScene("InGame");
    SocketController::Dependencies dependencies;
    dependencies.createClient = server.Factory();
    // Built by hand and not through StartController, because this controller takes its own node
    // out of the scene and no pointer to it should be kept.
    scene.CreateChild("SocketController").AddComponent<SocketController>(dependencies);
    Advance(1.0);
    EXPECT_TRUE(server.clientsMade.empty());
    EXPECT_EQ(SocketController::instance, nullptr);
    EXPECT_EQ(scene.Find("SocketController"), nullptr);
}

TEST_F(SocketControllerTest, TheTableIdIsKeptInTheStoredMatchSoTheMatchCanBeResumed) {
    StartController();
    controller->SetTableId("T42");
    EXPECT_EQ(controller->GetTableId(), "T42");
    // The id is kept in three places that have to agree: the controller, the running match details
    // and the stored record, which outlives the program and makes a resume possible.
    EXPECT_EQ(manager->GetMatchDetails().tableId, "T42");
    auto stored = PlayerPrefsData::GetMatchDetails();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.record->tableId, "T42");
}

TEST_F(SocketControllerTest, ComingBackFromTheBackgroundShowsTheLoadingScreenFor3s) {
    RunningMatch();
    manager->OnApplicationResumed();
    Advance(2.9);
    // Shown at 0.2 s and due to close at 3.2 s, so at 3.1 s the log still has its single line.
    EXPECT_EQ(recorder.log, std::vector<std::string>{"0.2 ShowLoadingScreen"});
    Advance(0.2);
    EXPECT_EQ(recorder.log.back(), "3.2 CloseLoadingScreen");
    // Returning to the game covers the board for a while, but must not cost the connection.
    EXPECT_TRUE(server.Newest()->IsConnected());
}

// A resumed table is asked for by its first connection; once that match is left (every way out of the match
// resets the connection), the next online match of the same run joins a new table instead of asking again.
TEST_F(SocketControllerTest, AfterAResumedMatchIsLeftTheNextMatchJoinsANewTable) {
    manager->GetMatchDetails().tableId = "STORED";
    GlobalGameManager::isPreviousMatchTableFound = true;
    StartController();
    ConnectAndSettle();
    ASSERT_EQ(server.emitted.size(), 1u);
    EXPECT_NE(server.emitted[0].find("userReconnect"), std::string::npos);
    controller->SetSocketState(SocketState::Game_Running);
    controller->LeaveTable();
    Advance(0.2);
    controller->ResetConnection();
    // Resetting the connection clears the flag of a resumed match. If it stayed set, the next
    // match would ask for the old table instead of joining a new one.
    EXPECT_FALSE(GlobalGameManager::isPreviousMatchTableFound);
    test.engine.GetStage().RemoveAllScenes();

    // The stored id is emptied too, as for a match that has no table yet.
    manager->GetMatchDetails().tableId = "";
    server.emitted.clear();
    StartController();
    ConnectAndSettle();
    ASSERT_EQ(server.emitted.size(), 1u);
    EXPECT_NE(server.emitted[0].find("joinRoom"), std::string::npos) << server.emitted[0];
}

// Leaving a match that was not a resumed one leaves a resume the player has just asked for alone.
TEST_F(SocketControllerTest, LeavingAFreshMatchKeepsTheResumeFlagAsItFoundIt) {
    StartController();
    ConnectAndSettle();
    // Raised after the controller has started, so this match did not begin as a resumed one and
    // its reset must leave the flag alone.
    GlobalGameManager::isPreviousMatchTableFound = true;
    controller->ResetConnection();
    EXPECT_TRUE(GlobalGameManager::isPreviousMatchTableFound);
}

// A proof of `rolls` rolls at a table where "7" sits at seat 0 with the client seed "seed-1", its faces from
// the test's own checker.
Json DiceProofOf(int rolls) {
    const std::string seed = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    const auto bytes = dice::testing::IndependentDice::SeedFromHex(seed);
    // One client seed per seat, in seat order. They go into the faces, so a changed client seed
    // makes the check fail.
    const std::vector<std::string> clientSeeds = {"seed-1", ""};
    const dice::testing::IndependentDice checker{bytes, "T9", clientSeeds};
    Json list = Json::array();
    // The two seats take turns, the even rolls at seat 0 and the odd ones at seat 1, and each face
    // comes from the independent checker, not from the code under test.
    for (int n = 0; n < rolls; ++n)
        list.push_back({{"roll", n}, {"seat", n % 2}, {"turn", n}, {"face", checker.Face(n)}});
    return {{"version", 1},
            {"tableId", "T9"},
            {"status", "finished"},
            {"commitment", dice::testing::IndependentDice::Commitment(bytes)},
            {"seed", seed},
            {"seats", {"7", "-1"}},
            {"clientSeeds", clientSeeds},
            {"rolls", list}};
}

// The report of roll n as the server writes it (only what the dice's check reads), or the final one.
std::string ReportOf(const Json& proof, int roll, bool isWin = false) {
    Json report = Json::array();
    for (int seat = 0; seat < 2; ++seat) {
        // A roll of -1 writes the final report with nobody on turn. The sign is tested first,
        // because -1 turned into an unsigned index would reach far outside the list.
        const bool isTurn = roll >= 0 && proof["rolls"][static_cast<std::size_t>(roll)]["seat"] == seat;
        report.push_back({{"userId", proof["seats"][static_cast<std::size_t>(seat)]},
                          {"isturn", isTurn},
                          {"nextturndice", isTurn ? proof["rolls"][static_cast<std::size_t>(roll)]["face"] : Json(0)},
                          {"isWin", isWin && seat == 0},
                          {"diceCommitment", proof["commitment"]},
                          {"diceRoll", isTurn ? roll : -1}});
    }
    return Json::array({report}).dump();
}

TEST_F(SocketControllerTest, TheMatchsClientSeedIsDrawnOnceAndGoesWithItsJoinAndEveryRejoin) {
    // Set before the match starts, since StartController reads it when it hands over the
    // dependencies.
    isSeedDrawn = true;
    RunningMatch();
    const std::string seed = controller->GetClientSeed();
    // The seed is 32 lower-case hexadecimal digits, that is 16 bytes written as text.
    EXPECT_EQ(seed.size(), 32u);
    EXPECT_EQ(seed.find_first_not_of("0123456789abcdef"), std::string::npos);
    controller->SetTableId("T9");
    server.Newest()->Drop();
    Advance(2.0);
    server.Newest()->Connect();
    Advance(1.0);
    ASSERT_EQ(server.emitted.size(), 1u);
    // The rejoin has to carry the seed drawn at the start of this match; a new one would no longer
    // fit the dice already rolled with it.
    EXPECT_NE(server.emitted[0].find(R"("clientSeed":")" + seed + "\""), std::string::npos) << server.emitted[0];
    controller->SendPrivateRoomJoiningRequst("ROOM1");
    Advance(0.2);
    EXPECT_NE(LastEmitted().find(seed), std::string::npos);
    test.engine.GetStage().RemoveAllScenes();
    StartController();
    // The flag goes back after the second controller has started, so that one draws its own seed
    // as well.
    isSeedDrawn = false;
    EXPECT_NE(controller->GetClientSeed(), seed) << "every match draws its own";
}

TEST_F(SocketControllerTest, TheRevealIsCheckedAgainstEveryReportedFaceAndRefusedBeforeTheEnd) {
    const Json proof = DiceProofOf(24);
    struct Case {
        const char* name;
        int reportedRolls;
        bool isWinnerReported;
        std::function<void(Json&)> changeReveal;
        std::string verdict;
    };
    // The changed face is still a valid one, for instance 3 becomes 4 and 6 becomes 1, so it has
    // to be found by comparison and not by its range. The replaced seed has the right length and
    // fails on the commitment.
    const std::vector<Case> cases = {
        {"the true dice", 24, true, [](Json&) {}, "Dice verified: 24 rolls"},
        {"revealed before the end", 10, false, [](Json&) {},
         "Dice not verified: the seed was revealed before the match was over"},
        {"a face changed in the reveal", 24, true,
         [](Json& p) { p["rolls"][5]["face"] = p["rolls"][5]["face"].get<int>() % 6 + 1; },
         "Dice not verified: roll 5 was "},
        {"another seed revealed", 24, true, [](Json& p) { p["seed"] = std::string(64, 'a'); },
         "Dice not verified: the seed does not match the commitment"},
        {"another client seed", 24, true, [](Json& p) { p["clientSeeds"][0] = "seed-2"; }, "Dice not verified: "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RunningMatch();
        // All the reports are sent without time in between. They wait in the queue and are handled
        // one per step.
        for (int roll = 0; roll < test.reportedRolls; ++roll) ServerSends("playerObject", ReportOf(proof, roll));
        if (test.isWinnerReported) ServerSends("playerObject", ReportOf(proof, -1, true));
        // The reveal is altered in a copy, while the reports are made from the untouched proof, as
        // what the player saw and what is revealed have to be able to differ.
        Json reveal = proof;
        test.changeReveal(reveal);
        ServerSends("diceReveal", Json::array({reveal}).dump());
        // With 24 rolls there are 26 events; the first is handled at once and the last 25 x 0.2 =
        // 5.0 s later. The 27 steps waited here make 5.4 s, which covers it.
        Advance(0.2 * (test.reportedRolls + 3));
        EXPECT_EQ(controller->GetDiceWitness().FacesSeen(), test.reportedRolls);
        ASSERT_TRUE(controller->GetDiceWitness().Verdict());
        // Compares the beginning of the verdict, since some rows give just the part before the
        // details.
        EXPECT_TRUE(controller->GetDiceWitness().Verdict()->Text().starts_with(test.verdict))
            << controller->GetDiceWitness().Verdict()->Text();
        // The loop variable hides the fixture's member of the same name, so the member is reached
        // through this.
        this->test.engine.GetStage().RemoveAllScenes();
    }
}

}  // namespace
