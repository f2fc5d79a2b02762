/*
 * Drives the Socket.IO client against node peers on loopback and checks what both sides saw. Each
 * test that needs a peer starts one, opens a client and runs the main loop until an awaited line
 * or state is there. The client's handlers write the lines, while the peer's reports show what
 * reached the server. Waiting for a peer's report runs no frames, so whatever the client must
 * handle in a frame is waited for through the loop first.
 */
#include "FreePort.h"
#include "MainLoop.h"
#include "NodePeer.h"
#include "platform/SocketIoClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::SocketIoClient;

// Our client against a peer, with everything its handlers hear recorded as lines in order.
class ClientConformanceTest : public ::testing::Test {
protected:
    MainLoop loop;
    std::vector<std::string> heard;

    // The handlers write into the fixture and the client uses its scheduler, so a client must be
    // gone before the fixture is; the tests keep each one in a local.
    std::unique_ptr<SocketIoClient> MakeClient(const std::string& address,
                                               std::optional<Json> auth = Json{{"token", "abc"}}) {
        auto client =
            std::make_unique<SocketIoClient>(loop.scheduler, platform::SocketIoOptions{address, std::move(auth), 4.0});
        client->OnConnect([this] { heard.push_back("connect"); });
        client->OnDisconnect([this](const std::string& reason) { heard.push_back("disconnect " + reason); });
        client->OnError([this](const std::string& reason) { heard.push_back("error " + reason); });
        return client;
    }
    // Searches the whole record, so a line left by an earlier step or by another client of the
    // same test counts at once.
    bool Heard(const std::string& line) const { return std::find(heard.begin(), heard.end(), line) != heard.end(); }
    bool RunUntilHeard(const std::string& line, std::chrono::milliseconds timeout = 10s) {
        return loop.RunUntil([&] { return Heard(line); }, timeout);
    }
};

// A macro because ASSERT_EQ returns from the function it stands in: inside a helper it would leave
// only the helper, and the test would go on without a peer.
#define ASSERT_PEER_STARTED(peer) ASSERT_EQ((peer).StartError(), "")

TEST_F(ClientConformanceTest, ConnectsWithTheTokenAndEmitsOneArgumentPerEvent) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    ASSERT_EQ(client->Open(), "");
    // An emit is accepted before the connection is up and must then reach the server ahead of the
    // later two, as events[0].
    EXPECT_TRUE(client->Emit("joinRoom", Json{{"userId", "7"}, {"roomId", nullptr}}));  // made while connecting
    ASSERT_TRUE(RunUntilHeard("connect"));
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(client->Emit("leftFromTable", Json("")));
    EXPECT_TRUE(client->Emit("diceRoll", Json{{"diceNumber", 6}, {"name", "R\xc3\xa4j"}}));

    // The waits follow the order of the reports: waiting for an event first would skip the connect
    // report and lose it.
    auto connect = server.WaitForReport("connect");
    ASSERT_TRUE(connect);
    EXPECT_EQ((*connect)["connect"], (Json{{"token", "abc"}}));
    std::vector<Json> events;
    for (int i = 0; i < 3; ++i) {
        auto event = server.WaitForReport("event");
        ASSERT_TRUE(event);
        events.push_back(*event);
    }
    EXPECT_EQ(events[0],
              (Json{{"event", "joinRoom"}, {"args", Json::array({Json{{"userId", "7"}, {"roomId", nullptr}}})}}));
    // An empty string is still one argument, so the server must see a list holding "" and not an
    // empty list.
    EXPECT_EQ(events[1], (Json{{"event", "leftFromTable"}, {"args", Json::array({""})}}));
    EXPECT_EQ(events[2],
              (Json{{"event", "diceRoll"}, {"args", Json::array({Json{{"diceNumber", 6}, {"name", "R\xc3\xa4j"}}})}}));
}

TEST_F(ClientConformanceTest, DeliversEveryNamedEventToItsOwnHandlerInTheServersOrder) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    // The game's events, each with the payload shape it has on the wire.
    const std::vector<std::pair<std::string, Json>> sent = {
        {"startRoundWaiting", Json::array({9})},
        {"playerObject", Json::array({Json::array({Json{{"userId", 7}, {"isturn", true}, {"tableId", "T1"}}})})},
        {"isBotWinner", Json::array({"No"})},
        {"rollDiceTimer", Json::array({15})},
        {"diceResult", Json::array({Json{{"userId", "8"}, {"diceNumber", 3}}})},
        {"moveTokenResult", Json::array({Json{{"userId", "8"}, {"tokenIndex", 2}, {"diceNum", 3}}})},
        {"sendMessage", Json::array({Json{{"from", "8"}, {"to", "7"}, {"title", "m"}, {"desc", "h\xc3\xa9llo"}}})},
        {"userReconnectMsg", Json::array({"Reconnect Success"})},
        {"getPrivateRoomDetails", Json::array({Json{{"success", "1"}, {"tableId", "ROOM"}}})},
        {"onlinePlayerCount", Json::array({Json{{"online", 12}, {"private", 3}}})},
        {"singlePlayerObj", Json::array()},
        {"diceResult", Json::array({Json{{"userId", "9"}, {"diceNumber", 6}}, "extra"})},
    };
    // diceResult is in the list twice, so its handler is set twice. The wanted record has one line
    // per delivery, which holds only if the second handler replaces the first; if both ran, each
    // diceResult would be recorded twice.
    for (const auto& [name, arguments] : sent) {
        client->On(name, [this, name](const std::string& text) { heard.push_back(name + " " + text); });
    }
    client->On("neverSent", [this](const std::string&) { heard.push_back("wrong handler"); });
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("connect"));
    for (const auto& [name, arguments] : sent) server.Send(Json{{"emit", name}, {"args", arguments}});
    // An event without a handler must leave no trace, which the exact comparison of the record at
    // the end checks.
    server.Send(Json{{"emit", "noHandler"}, {"args", Json::array({1})}});
    // Sent after all the others, so once it is heard, the events before it must have been
    // delivered, given that order is kept. Its handler is set before the loop runs again.
    server.Send(Json{{"emit", "last"}, {"args", Json::array()}});
    client->On("last", [this](const std::string&) { heard.push_back("last"); });
    ASSERT_TRUE(RunUntilHeard("last"));

    // A handler gets all arguments as one JSON array, even for none or one: "startRoundWaiting
    // [9]", "singlePlayerObj []". With connect, the 12 events and last, the record must have
    // exactly 14 lines.
    std::vector<std::string> wanted = {"connect"};
    for (const auto& [name, arguments] : sent) wanted.push_back(name + " " + platform::WriteJson(arguments));
    wanted.push_back("last");
    EXPECT_EQ(heard, wanted);
}

TEST_F(ClientConformanceTest, TheServerClosingTheConnectionIsADisconnectWithItsReason) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("connect"));
    server.Send(Json{{"disconnect", true}});
    ASSERT_TRUE(RunUntilHeard("disconnect io server disconnect"));
    EXPECT_FALSE(client->IsConnected());
    // Unlike an emit made while connecting, one made after the disconnect is refused and not kept.
    EXPECT_FALSE(client->Emit("diceRoll", Json::object()));

    auto second = MakeClient(server.Address());
    ASSERT_EQ(second->Open(), "");
    // Asks the client itself, since the record already holds the "connect" line of the first one.
    ASSERT_TRUE(loop.RunUntil([&] { return second->IsConnected(); }));
    server.Kill();
    ASSERT_TRUE(loop.RunUntil([&] { return !second->IsConnected(); }));
    // A killed process sends no Socket.IO goodbye, so the client only notices its transport
    // ending, as a close or as an error. The first client's reason differs from both, so its line
    // cannot satisfy this check.
    EXPECT_TRUE(Heard("disconnect transport close") || Heard("disconnect transport error"));
}

TEST_F(ClientConformanceTest, AFrameBeyondTheSizeLimitEndsTheConnectionInsteadOfBeingRead) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    client->On("huge", [this](const std::string&) { heard.push_back("huge"); });
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("connect"));
    // 2 << 20 is 2097152, so the argument alone is 2 MiB, which has to be over the client's limit
    // for one frame.
    server.Send(Json{{"emit", "huge"}, {"args", Json::array({std::string(2 << 20, 'x')})}});
    ASSERT_TRUE(RunUntilHeard("disconnect transport error"));
    EXPECT_FALSE(Heard("huge"));
}

TEST_F(ClientConformanceTest, ClosingSaysGoodbyeToTheServerAndReportsTheDisconnectAtOnce) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("connect"));
    client->Emit("leftFromTable", Json(""));
    client->Close();
    // No frame runs between Close and this check, so the line is there only if Close calls the
    // disconnect handler itself.
    EXPECT_EQ(heard.back(), "disconnect io client disconnect");
    EXPECT_FALSE(client->IsConnected());
    // Shows that the event emitted just before Close was still sent. It is waited for first
    // because waiting for the disconnect would skip it.
    ASSERT_TRUE(server.WaitForReport("event"));
    auto gone = server.WaitForReport("disconnect");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["disconnect"], "client namespace disconnect");
}

TEST_F(ClientConformanceTest, ARefusedConnectIsReportedAsAnErrorWithTheServersMessage) {
    NodePeer server({"reference-server.js"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address(), Json{{"token", "refuse"}});
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("error Authentication error"));
    EXPECT_FALSE(client->IsConnected());
    // The refusal must come as an error alone: the connect handler may not run first.
    EXPECT_FALSE(Heard("connect"));
}

TEST_F(ClientConformanceTest, AServerThatNeverAnswersTimesOutAfterTheConnectTimeOut) {
    NodePeer server({"silent-server.js", "--never-answers"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    auto opened = std::chrono::steady_clock::now();
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("error timeout", 8s));
    auto waited = std::chrono::steady_clock::now() - opened;
    // The client is made with a time-out of 4.0 seconds. The lower bound leaves 100 ms for
    // differences in measuring, and the 8 s wait above is the upper bound.
    EXPECT_GE(waited, 3900ms);
    // Comparing the whole record also rules out a connect or disconnect line beside the error.
    EXPECT_EQ(heard, std::vector<std::string>{"error timeout"});
}

TEST_F(ClientConformanceTest, KeepsTheHeartbeatOverManyIntervalsAndLosesASilentServer) {
    // Pings every 300 ms; the second's margin keeps a busy test machine from looking like a lost server.
    NodePeer server({"reference-server.js", "--ping-interval", "300", "--ping-timeout", "1000"});
    ASSERT_PEER_STARTED(server);
    auto client = MakeClient(server.Address());
    ASSERT_EQ(client->Open(), "");
    ASSERT_TRUE(RunUntilHeard("connect"));
    // Long enough for about six pings. If the client left them unanswered, the server would drop
    // it after some 300 + 1000 = 1300 ms, well within this time.
    loop.RunFor(2000ms);
    EXPECT_TRUE(client->IsConnected());
    client->On("echo", [this](const std::string& text) { heard.push_back("echo " + text); });
    // The echo shows that the connection still carries events both ways, which IsConnected alone
    // would not prove.
    client->Emit("echo", Json("still here"));
    ASSERT_TRUE(RunUntilHeard(R"(echo ["still here"])"));

    NodePeer silent({"silent-server.js", "--goes-silent"});
    ASSERT_PEER_STARTED(silent);
    auto lonely = MakeClient(silent.Address());
    ASSERT_EQ(lonely->Open(), "");
    ASSERT_TRUE(loop.RunUntil([&] { return lonely->IsConnected(); }));
    ASSERT_TRUE(RunUntilHeard("disconnect ping timeout", 5s));
}

TEST_F(ClientConformanceTest, ANeverListeningPortAndAMalformedAddressFailWithoutConnecting) {
    int port = UnusedLoopbackPort();
    ASSERT_NE(port, 0);
    auto refused = MakeClient("http://127.0.0.1:" + std::to_string(port) + "/socket.io/");
    // Open succeeds although nobody listens: the refusal is only known later and comes through the
    // error handler. The malformed address below is turned down by Open itself, through the text
    // it returns.
    ASSERT_EQ(refused->Open(), "");
    ASSERT_TRUE(RunUntilHeard("error transport error"));
    auto malformed = MakeClient("https://127.0.0.1:3012/socket.io/");
    EXPECT_NE(malformed->Open(), "");
    EXPECT_FALSE(malformed->Emit("joinRoom", Json::object()));
}

}  // namespace
