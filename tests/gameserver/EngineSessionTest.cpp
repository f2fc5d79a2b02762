// Engine.IO sessions as a client sees them: the handshake, long-polling both ways, the heartbeat, the
// upgrade from polling to a WebSocket, a WebSocket from the start, and the limits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/game/EngineServer.h"
#include "tests/gameserver/FakeLink.h"
#include "tests/gameserver/ManualGameLoop.h"

namespace server::game::testing {
namespace {

using std::chrono::milliseconds;

// What the layer above hears.
class ListenerLog final : public EngineListener {
public:
    void OnOpen(EngineSession& session) override { opened.push_back(session.Sid()); }
    void OnMessage(EngineSession&, std::string_view data, bool isBinary) override {
        // Binary data gets a prefix, so a payload that arrived with the wrong kind fails the
        // comparison even when its bytes match.
        messages.push_back((isBinary ? "binary:" : "") + std::string(data));
    }
    void OnClose(EngineSession&, std::string_view reason) override { closed.emplace_back(reason); }

    std::vector<std::string> opened;
    std::vector<std::string> messages;
    std::vector<std::string> closed;
};

// HTTP answers given to the requests of the test, in the order given.
class Answers {
public:
    net::Responder Responder() {
        // The server may keep this callback while it holds a poll, so an answer can be added long
        // after its request was made.
        return [this](net::HttpResponse response) { given_.push_back(std::move(response)); };
    }
    std::size_t Count() const { return given_.size(); }
    // Needs at least one answer. While a poll is held, it still returns the answer to an earlier
    // request.
    const net::HttpResponse& Last() const { return given_.back(); }

private:
    std::vector<net::HttpResponse> given_;
};

// Drives the server through its public entry points on a manually advanced loop. Requests go in
// through Handshake, Poll and Post, replies collect in answers_, and what the layer above hears
// collects in listener_. Time moves only through Advance, so deadlines can be checked to the
// millisecond.
class EngineSessionTest : public ::testing::Test {
protected:
    // Session ids come from a counter, so the first session of a test is "sid1" and the next
    // "sid2"; tests rely on those names.
    EngineSessionTest()
        : server_(
              loop_, Options(), listener_, [this] { return "sid" + std::to_string(++sessions_); }, log_) {}

    // With these values a silent client is closed 1000 + 500 = 1500 ms after the handshake. The
    // upgrade timeout is shorter than the ping interval, so a stalled probe runs out before the
    // first ping is due.
    static EngineOptions Options() {
        EngineOptions options;
        options.pingInterval = milliseconds(1000);
        options.pingTimeout = milliseconds(500);
        options.upgradeTimeout = milliseconds(800);
        options.maxQueuedBytes = 1000;
        return options;
    }

    static net::HttpRequest Request(const std::string& method, const std::string& query, const std::string& body = "") {
        net::HttpRequest request;
        request.method = method;
        request.path = "/socket.io/";
        request.query = query;
        request.body = body;
        return request;
    }

    // A polling session; its sid.
    std::string Handshake() {
        // The handshake is answered within the call and adds one answer, which later counts
        // include. The first character of its body is the packet type, so it is cut off before the
        // JSON is parsed.
        server_.HandlePolling(Request("GET", "EIO=4&transport=polling"), answers_.Responder());
        return nlohmann::json::parse(answers_.Last().body.substr(1)).at("sid");
    }
    void Poll(const std::string& sid) {
        server_.HandlePolling(Request("GET", "EIO=4&transport=polling&sid=" + sid), answers_.Responder());
    }
    void Post(const std::string& sid, const std::string& body) {
        server_.HandlePolling(Request("POST", "EIO=4&transport=polling&sid=" + sid, body), answers_.Responder());
    }
    void Advance(milliseconds span) { loop_.Advance(span); }

    ManualGameLoop loop_;
    ListenerLog listener_;
    net::ServerLog log_{[](std::string_view) {}};
    int sessions_ = 0;
    // Declared after the loop, listener, log and counter because members are built in declaration
    // order and the server is constructed from them.
    EngineServer server_;
    Answers answers_;
};

TEST_F(EngineSessionTest, TheHandshakeOpensAPollingSessionThatMayUpgrade) {
    server_.HandlePolling(Request("GET", "EIO=4&transport=polling&t=Nx"), answers_.Responder());
    ASSERT_EQ(answers_.Count(), 1u);
    EXPECT_EQ(answers_.Last().status, 200);
    ASSERT_EQ(answers_.Last().body.front(), '0');
    const auto open = nlohmann::json::parse(answers_.Last().body.substr(1));
    // The times are those of Options(), in milliseconds. The braces around "websocket" make a JSON
    // array of one string, not a plain string.
    EXPECT_EQ(open, (nlohmann::json{{"sid", "sid1"},
                                    {"upgrades", {"websocket"}},
                                    {"pingInterval", 1000},
                                    {"pingTimeout", 500},
                                    {"maxPayload", 100000}}));
    EXPECT_EQ(listener_.opened, std::vector<std::string>{"sid1"});
}

TEST_F(EngineSessionTest, RequestsOutsideTheProtocolAreRefusedWithItsErrorCodes) {
    const std::string sid = Handshake();
    // The PUT case names a live session, so it is refused for its method and not for an unknown
    // sid. The POST case has no sid and so fails as a handshake.
    const struct {
        const char* method;
        std::string query;
        int code;
    } cases[] = {
        {"GET", "EIO=3&transport=polling", 5},  {"GET", "transport=polling", 5},
        {"GET", "EIO=4&transport=flash", 0},    {"GET", "EIO=4&transport=polling&sid=nobody", 1},
        {"POST", "EIO=4&transport=polling", 2}, {"PUT", "EIO=4&transport=polling&sid=" + sid, 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.query);
        server_.HandlePolling(Request(test.method, test.query), answers_.Responder());
        EXPECT_EQ(answers_.Last().status, 400);
        EXPECT_EQ(nlohmann::json::parse(answers_.Last().body).at("code"), test.code);
    }
    // Only the session from Handshake() remains: no refused request opened another or ended that
    // one.
    EXPECT_EQ(server_.SessionCount(), 1u);
}

TEST_F(EngineSessionTest, APollWaitsForPacketsAndCarriesAllThatWait) {
    const std::string sid = Handshake();
    Poll(sid);
    EXPECT_EQ(answers_.Count(), 1u) << "nothing to send yet: the poll is held";
    EngineSession& session = *server_.Find(sid);
    session.Send(MakePacket("42[\"a\"]"));
    // Send answers the held poll within the call: one answer for the handshake, one for this poll.
    // With no poll held afterwards, the next two packets have to wait.
    ASSERT_EQ(answers_.Count(), 2u);
    EXPECT_EQ(answers_.Last().body, "42[\"a\"]");
    session.Send(MakePacket("42[\"b\"]"));
    session.Send(MakePacket("42[\"c\"]"));
    Poll(sid);
    // Packets in one body are separated by the byte 0x1e. The literal is split there because a hex
    // escape takes in the hex digits that follow, so "\x1e42" would not be the separator and then
    // "42".
    EXPECT_EQ(answers_.Last().body,
              "42[\"b\"]\x1e"
              "42[\"c\"]");
}

TEST_F(EngineSessionTest, APostDeliversItsPacketsInOrderAndAMalformedOneEndsTheSession) {
    const std::string sid = Handshake();
    // Three packets: "40" reaches the listener as "0", 42["x"] as 2["x"], and the no-op "6" as
    // nothing. The leading digit is the Engine.IO type and is stripped.
    Post(sid,
         "40\x1e"
         "42[\"x\"]\x1e"
         "6");
    EXPECT_EQ(answers_.Last().body, "ok");
    EXPECT_EQ(listener_.messages, (std::vector<std::string>{"0", "2[\"x\"]"}));
    // No packet type 9 exists, so the second packet makes the post malformed.
    Post(sid,
         "42[\"y\"]\x1e"
         "9junk");
    EXPECT_EQ(answers_.Last().status, 400);
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"malformed packet"});
    // Runs the loop's posted work before counting, so a removal deferred to the loop has been done
    // by then.
    loop_.RunPosted();
    EXPECT_EQ(server_.SessionCount(), 0u);
}

TEST_F(EngineSessionTest, TheServerPingsAndClosesASilentClient) {
    const std::string sid = Handshake();
    for (int beat = 0; beat < 3; ++beat) {
        Poll(sid);
        Advance(milliseconds(1000));
        EXPECT_EQ(answers_.Last().body, "2");
        // The pong settles the ping just received. Three such rounds take 3000 ms, twice what a
        // silent client is given.
        Post(sid, "3");
    }
    EXPECT_TRUE(listener_.closed.empty()) << "a client that answers stays";
    Poll(sid);
    Advance(milliseconds(1000));
    // The ping used up the previous poll, so a new one must be held for the close packet to have
    // somewhere to go. No pong follows: at 499 ms the session is still open, at 500 ms it ends.
    Poll(sid);
    Advance(milliseconds(499));
    EXPECT_TRUE(listener_.closed.empty());
    Advance(milliseconds(1));
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"ping timeout"});
    EXPECT_EQ(answers_.Last().body, "1") << "the held poll hears the close";
}

TEST_F(EngineSessionTest, APongNobodyAskedForDoesNotStandInForTheAnswer) {
    const std::string sid = Handshake();
    // Sent before any ping is due. If it counted as an answer in advance, the session would
    // outlive the ping at 1000 ms and its 500 ms timeout.
    Post(sid, "3");
    Advance(milliseconds(1000));
    Advance(milliseconds(500));
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"ping timeout"});
}

TEST_F(EngineSessionTest, TwoPollsAtOnceEndTheSession) {
    const std::string sid = Handshake();
    Poll(sid);
    // The first poll is still held, as nothing was sent to answer it, so the two overlap.
    Poll(sid);
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"overlapping polls"});
}

TEST_F(EngineSessionTest, PollingUpgradesToAWebSocketThroughTheProbe) {
    const std::string sid = Handshake();
    EngineSession& session = *server_.Find(sid);
    Poll(sid);
    auto link = std::make_shared<FakeLink>();
    server_.HandleWebSocket(link, FakeLink::Opening("&sid=" + sid));
    // Deliver returns true only if the link is open and has a receiver, so this also shows that
    // the server took up the link.
    ASSERT_TRUE(link->Deliver("2probe"));
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"3probe"});
    EXPECT_EQ(answers_.Last().body, "6") << "the held poll is ended so the client can switch";
    Poll(sid);
    EXPECT_EQ(answers_.Last().body, "6") << "a poll that comes after the probe ends at once too";
    // Sent between the probe and the client's "5", while the session still counts as polling. The
    // packet has to wait, and must be neither lost nor sent early on the new link.
    session.Send(MakePacket("42[\"during\"]"));
    EXPECT_EQ(session.Transport(), EngineTransport::Polling);
    // The "5" completes the upgrade: the transport changes and the waiting packet is flushed.
    // TakeSent empties the link's record, so the check below sees only frames sent since the
    // probe's reply.
    ASSERT_TRUE(link->Deliver("5"));
    EXPECT_EQ(session.Transport(), EngineTransport::WebSocket);
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"42[\"during\"]"})
        << "what waited for polling goes over the WebSocket";
    session.Send(MakePacket("42[\"after\"]"));
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"42[\"after\"]"});
    link->Deliver("42[\"up\"]");
    EXPECT_EQ(listener_.messages.back(), "2[\"up\"]");
    Poll(sid);
    EXPECT_EQ(answers_.Last().status, 400) << "polling is over";
    // No time has passed since the handshake, so this reaches the first ping, which now goes out
    // as a frame.
    Advance(milliseconds(1000));
    EXPECT_EQ(link->TakeSent(), std::vector<std::string>{"2"}) << "the heartbeat follows the session";
    link->Deliver("3");
    link->Drop();
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"transport close"});
}

TEST_F(EngineSessionTest, AProbeThatMisbehavesOrStallsIsDroppedAndPollingGoesOn) {
    const std::string sid = Handshake();
    auto chatty = std::make_shared<FakeLink>();
    server_.HandleWebSocket(chatty, FakeLink::Opening("&sid=" + sid));
    // A message where "2probe" is expected closes this link only; the session stays open for
    // another attempt.
    chatty->Deliver("42[\"too soon\"]");
    EXPECT_TRUE(chatty->IsClosed());
    auto slow = std::make_shared<FakeLink>();
    server_.HandleWebSocket(slow, FakeLink::Opening("&sid=" + sid));
    slow->Deliver("2probe");
    // The probe was answered, but no "5" follows within the 800 ms of the upgrade timeout.
    Advance(milliseconds(800));
    EXPECT_TRUE(slow->IsClosed());
    EXPECT_TRUE(listener_.closed.empty());
    EXPECT_EQ(server_.Find(sid)->Transport(), EngineTransport::Polling);
    EXPECT_TRUE(listener_.messages.empty()) << "nothing a probe said reached the session";
}

TEST_F(EngineSessionTest, AWebSocketFromTheStartGetsTheOpenPacketFirst) {
    auto link = std::make_shared<FakeLink>();
    server_.HandleWebSocket(link, FakeLink::Opening());
    ASSERT_EQ(link->Sent().size(), 1u);
    const auto open = nlohmann::json::parse(link->Sent().front().substr(1));
    // The list is empty because the session is already on a WebSocket and has nothing to upgrade
    // to.
    EXPECT_EQ(open.at("upgrades"), nlohmann::json::array());
    link->Deliver("40");
    link->Deliver("x");
    EXPECT_EQ(listener_.messages, std::vector<std::string>{"0"});
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"malformed packet"});
    // The close packet must go out before the link is closed, since FakeLink discards frames sent
    // after CloseLink.
    EXPECT_EQ(link->Sent().back(), "1");
    EXPECT_TRUE(link->IsClosed());
}

TEST_F(EngineSessionTest, AClientThatStopsReadingIsClosed) {
    auto link = std::make_shared<FakeLink>();
    server_.HandleWebSocket(link, FakeLink::Opening());
    EngineSession& session = *server_.Find("sid1");
    // FakeLink does not add up what it is sent, so the backlog is set by hand. 990 bytes is under
    // the limit of 1000; the 20-byte packet would bring it to 1010.
    link->SetQueuedBytes(990);
    session.Send(MakePacket(std::string(20, 'x')));
    EXPECT_EQ(listener_.closed, std::vector<std::string>{"client not reading"});
    const std::string sid = Handshake();
    // One close is already logged, so the loop stops at the second, before looking up a session
    // that has ended. Each packet has 17 bytes; counting those alone, the 59th brings the queue to
    // 1003, well within the 100 tries.
    for (int i = 0; i < 100 && listener_.closed.size() < 2; ++i)
        server_.Find(sid)->Send(MakePacket("42[\"a long wait\"]"));
    EXPECT_EQ(listener_.closed.size(), 2u) << "a polling client that never polls fills its queue too";
}

}  // namespace
}  // namespace server::game::testing
