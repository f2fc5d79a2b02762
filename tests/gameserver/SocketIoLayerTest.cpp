// Socket.IO on the Engine.IO sessions: joining the main namespace with a session token, refusals, events
// to the game, and the session closed for malformed packets and floods.
#include <gtest/gtest.h>

#include "server/game/EngineServer.h"
#include "server/game/SocketIoServer.h"
#include "tests/gameserver/FakeLink.h"
#include "tests/gameserver/ManualGameLoop.h"
#include "tests/gameserver/TokenBook.h"

namespace server::game::testing {
namespace {

// What the game hears, as text: "connected 7 Asha", "event 1 joinRoom {...}", "disconnected 1".
class GameLog final : public SocketIoListener {
public:
    void OnConnected(ConnectionId connection, const PlayerIdentity& identity) override {
        lines.push_back("connected " + std::to_string(connection) + " " + std::to_string(identity.accountId) + " " +
                        identity.userName);
    }
    void OnDisconnected(ConnectionId connection) override {
        lines.push_back("disconnected " + std::to_string(connection));
    }
    void OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) override {
        lines.push_back("event " + std::to_string(connection) + " " + std::string(name) + " " + argument.dump());
    }
    std::vector<std::string> lines;
};

class SocketIoLayerTest : public ::testing::Test {
protected:
    // A session has 45 seconds to join, and 60 packets may come at once. Each socket gets the same
    // id, which lets the tests compare the connect answer as fixed text.
    SocketIoLayerTest()
        : socketIo_(loop_, tokens_, log_, SocketIoOptions{std::chrono::milliseconds(45000), 20, 60},
                    [] { return std::string("socket"); }),
          engine_(
              loop_, Options(), socketIo_, [this] { return "sid" + std::to_string(++sessions_); }, log_) {
        socketIo_.SetListener(game_);
        tokens_.Add("good", PlayerIdentity{7, "Asha"});
    }

    static EngineOptions Options() {
        EngineOptions options;
        // An hour between pings keeps them out of the packets the tests compare and out of the 45
        // seconds one test waits.
        options.pingInterval = std::chrono::hours(1);
        return options;
    }

    // A WebSocket session with its open packet read.
    std::shared_ptr<FakeLink> Open() {
        auto link = std::make_shared<FakeLink>();
        engine_.HandleWebSocket(link, FakeLink::Opening());
        // The open packet is taken here, so a test's first TakeSent returns only what answers its
        // own frames.
        link->TakeSent();
        return link;
    }
    // The answer to a token check arrives through the loop, so a connect takes effect only once
    // the posted work has run.
    void Say(FakeLink& link, const std::string& frame) {
        link.Deliver(frame);
        loop_.RunPosted();
    }

    // The loop, the tokens, the log and the game come before the servers, which are built with
    // references to them and are destroyed first.
    ManualGameLoop loop_;
    TokenBook tokens_{loop_};
    net::ServerLog log_{[](std::string_view) {}};
    GameLog game_;
    int sessions_ = 0;
    SocketIoServer socketIo_;
    EngineServer engine_;
};

TEST_F(SocketIoLayerTest, PacketsBeforeJoiningCountAgainstTheFloodLimitToo) {
    auto link = Open();
    // One packet more than the 60 allowed, with the clock standing still. The events are ignored
    // for want of a connection, yet they count.
    for (int i = 0; i < 61; ++i) link->Deliver("42[\"joinRoom\",{}]");
    EXPECT_TRUE(link->IsClosed());
    EXPECT_TRUE(game_.lines.empty());
}

TEST_F(SocketIoLayerTest, ALiveTokenJoinsTheMainNamespaceAndEventsReachTheGame) {
    auto link = Open();
    Say(*link, "40{\"token\":\"good\"}");
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"40{\"sid\":\"socket\"}"});
    Say(*link, "42[\"joinRoom\",{\"roomId\":\"r\"}]");
    Say(*link, "42[\"leftFromTable\",\"\"]");
    Say(*link, "42[\"onlinePlayerCount\"]");
    // The 1 after "42" is an acknowledgement id. The game gets the name and the argument without
    // it; an event with no argument at all reaches the game as null, and an empty string stays
    // one.
    Say(*link, "421[\"withAck\",1]");
    EXPECT_EQ(game_.lines, (std::vector<std::string>{"connected 1 7 Asha", "event 1 joinRoom {\"roomId\":\"r\"}",
                                                     "event 1 leftFromTable \"\"", "event 1 onlinePlayerCount null",
                                                     "event 1 withAck 1"}));
    // Send takes the finished packet text, prefix included, and the link gets it unchanged.
    socketIo_.Send(1, MakePacket("42[\"back\"]"));
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"42[\"back\"]"});
    link->Drop();
    EXPECT_EQ(game_.lines.back(), "disconnected 1");
    // The number of an ended connection stays unused, so sending to it has no effect.
    socketIo_.Send(1, MakePacket("42[\"late\"]"));
    EXPECT_TRUE(link->Sent().empty()) << "an ended connection reaches nobody";
}

TEST_F(SocketIoLayerTest, AConnectWithoutALiveTokenIsRefusedAndMayBeTriedAgain) {
    // No payload, no token, an empty one, one that is not a string, one the token book doesn't
    // know, and a good one under the wrong key: the answer is the same for all.
    const char* refused[] = {
        "40", "40{}", "40{\"token\":\"\"}", "40{\"token\":42}", "40{\"token\":\"expired\"}", "40{\"auth\":\"good\"}"};
    // One session serves all attempts, which shows that a refusal leaves it open. With the two
    // connects at the end it receives 14 packets, well under the flood limit.
    auto link = Open();
    for (const char* connect : refused) {
        SCOPED_TRACE(connect);
        Say(*link, connect);
        EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"44{\"message\":\"Unauthorized\"}"});
        // An event before joining is dropped without an answer: the next round finds nothing but
        // its own refusal among the sent packets.
        Say(*link, "42[\"joinRoom\",{}]");
    }
    EXPECT_TRUE(game_.lines.empty()) << "no connection, and no event before one";
    // The token is good, so the refusal is due to the namespace, and it is addressed to that
    // namespace.
    Say(*link, "40/admin,{\"token\":\"good\"}");
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"44/admin,{\"message\":\"Invalid namespace\"}"});
    Say(*link, "40{\"token\":\"good\"}");
    // The connection is number 1, as refused attempts use up no number.
    EXPECT_EQ(game_.lines, std::vector<std::string>{"connected 1 7 Asha"});
}

TEST_F(SocketIoLayerTest, MalformedPacketsCloseTheSession) {
    // An empty packet, an unknown type, broken JSON, an event that is not an array, a type that
    // the server alone sends, and binary content each end the session.
    const struct {
        const char* frame;
        bool isBinary;
    } cases[] = {{"4", false},
                 {"4x", false},
                 {"42[", false},
                 {"42{\"a\":1}", false},
                 {"44{\"message\":\"x\"}", false},
                 {"451-[\"x\",{\"_placeholder\":true,\"num\":0}]", false},
                 {"bAAEC", false},
                 {"\x01\x02", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.frame);
        // A new session for each case, since the one before was closed.
        auto link = Open();
        Say(*link, "40{\"token\":\"good\"}");
        Say(*link, test.frame);
        EXPECT_TRUE(link->IsClosed());
        // Only the start of the line is compared, as the connection number grows with each case.
        EXPECT_EQ(game_.lines.back().rfind("disconnected", 0), 0u);
    }
}

TEST_F(SocketIoLayerTest, AFloodOfEventsClosesTheSession) {
    auto link = Open();
    Say(*link, "40{\"token\":\"good\"}");
    for (int i = 0; i < 61; ++i) link->Deliver("42[\"diceRoll\",{}]");
    EXPECT_TRUE(link->IsClosed());
    // Sixty packets at once pass: the connect and 59 events.
    EXPECT_EQ(std::count_if(game_.lines.begin(), game_.lines.end(),
                            [](const std::string& line) { return line.rfind("event", 0) == 0; }),
              59);
}

TEST_F(SocketIoLayerTest, LeavingTheNamespaceEndsTheConnectionButNotTheSession) {
    auto link = Open();
    Say(*link, "40{\"token\":\"good\"}");
    // Leaving ends connection 1 while the link stays open. Joining again on the same link makes a
    // new connection, number 2, so the game doesn't take it for the old one.
    Say(*link, "41");
    EXPECT_FALSE(link->IsClosed());
    Say(*link, "40{\"token\":\"good\"}");
    EXPECT_EQ(game_.lines, (std::vector<std::string>{"connected 1 7 Asha", "disconnected 1", "connected 2 7 Asha"}));
}

TEST_F(SocketIoLayerTest, ASessionThatNeverJoinsIsClosed) {
    auto link = Open();
    // The deadline is checked on both sides: still open at 44999 ms, closed at 45000.
    loop_.Advance(std::chrono::milliseconds(44999));
    EXPECT_FALSE(link->IsClosed());
    loop_.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(link->IsClosed());
}

TEST_F(SocketIoLayerTest, ASessionClosedWhileItsTokenIsCheckedNeverConnects) {
    auto link = Open();
    // Delivered without running the loop, so the answer to the token check is still waiting when
    // the link drops. It then arrives for a session that is gone and must not be reported to the
    // game as a connection.
    link->Deliver("40{\"token\":\"good\"}");
    link->Drop();
    loop_.RunPosted();
    EXPECT_TRUE(game_.lines.empty());
}

}  // namespace
}  // namespace server::game::testing
