/*
 * Drives a Socket.IO session by hand: the tests feed it frames, timer ticks and transport ends at
 * made-up times and compare what it asks of its output with a list of short lines. No socket or
 * real clock takes part, so a time-out of four seconds is reached by passing a later time point.
 * The calls follow the life of a connection: Begin, the open packet, the accepted join, events,
 * and then one ending. The recorder is emptied between steps, so a comparison covers just what was
 * said since the last one.
 */
#include "platform/SocketIoSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Everything the session says, in order, as short lines: "send 40", "end", "connected", "event a [1]",
// "failed timeout", "disconnected ping timeout".
class RecordedOutput final : public SocketIoSession::Output {
public:
    std::vector<std::string> lines;

    void SendFrame(std::string frame) override { lines.push_back("send " + frame); }
    void EndTransport() override { lines.push_back("end"); }
    void ReportConnected() override { lines.push_back("connected"); }
    void ReportEvent(std::string name, std::string arguments) override {
        lines.push_back("event " + name + " " + arguments);
    }
    void ReportConnectFailed(std::string reason) override { lines.push_back("failed " + reason); }
    void ReportDisconnected(std::string reason) override { lines.push_back("disconnected " + reason); }

    // Hands over the lines and leaves the list empty, so calling it without using the result is
    // how a test forgets the opening steps.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// An open packet: the type digit 0 followed by the handshake as JSON. Its interval of 300 ms and
// timeout of 200 ms give the 500 ms of allowed silence that the ping test counts with.
constexpr const char* kOpen =
    R"(0{"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000000})";

class SocketIoSessionTest : public ::testing::Test {
protected:
    // Every time in the tests is an offset from this fixed point, so the deadlines can be compared
    // for exact equality.
    SocketIoSession::TimePoint start = SocketIoSession::TimePoint{} + 100s;
    RecordedOutput output;
    // Declared after output, which the session is given here and reports to; the recorder must
    // exist first and outlive it. The 4000 ms bound the whole connect, from Begin to the accepted
    // join.
    SocketIoSession session{{Json{{"token", "abc"}}, 4000ms}, output};

    void Frame(const std::string& frame, std::chrono::milliseconds at) { session.OnFrame(frame, start + at); }
    // Begins, opens and joins at time 0.
    void Join() {
        session.Begin(start);
        Frame(kOpen, 0ms);
        Frame(R"(40{"sid":"n1"})", 0ms);
        // Drops the join request and the "connected" line, so a test that starts with Join sees
        // only its own effects.
        output.Take();
    }
};

TEST_F(SocketIoSessionTest, JoinsTheMainNamespaceWithTheTokenAfterTheOpenPacket) {
    session.Begin(start);
    // Begin alone sends nothing: the token must wait for the server's open packet.
    EXPECT_TRUE(output.Take().empty());
    Frame(kOpen, 10ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{R"(send 40{"token":"abc"})"}));
    EXPECT_EQ(session.CurrentPhase(), SocketIoSession::Phase::Joining);
    Frame(R"(40{"sid":"n1"})", 20ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"connected"}));
    EXPECT_EQ(session.CurrentPhase(), SocketIoSession::Phase::Connected);
}

TEST_F(SocketIoSessionTest, EmitsMadeBeforeTheJoinLeaveInOrderOnceJoined) {
    session.Begin(start);
    session.Emit(R"(42["a",1])");
    Frame(kOpen, 0ms);
    // The transport is open by now but the namespace is not joined, so this emit has to wait
    // behind the first one.
    session.Emit(R"(42["b",2])");
    Frame("40{}", 0ms);
    session.Emit(R"(42["c",3])");
    // The held emits leave as soon as the join is accepted and before "connected" is reported, so
    // anything emitted in answer to that report comes after them.
    EXPECT_EQ(output.Take(), (std::vector<std::string>{R"(send 40{"token":"abc"})", R"(send 42["a",1])",
                                                       R"(send 42["b",2])", "connected", R"(send 42["c",3])"}));
}

TEST_F(SocketIoSessionTest, DeliversEventsInOrderWithTheirWholeArgumentArray) {
    Join();
    // The event name is taken off the front and the rest stays an array. An argument that is
    // itself an array therefore shows up as [[...]], and an event without arguments gives []
    // rather than an empty text.
    Frame(R"(42["playerObject",[{"userId":"7","isturn":true}]])", 1ms);
    Frame(R"(42["startRoundWaiting",9])", 2ms);
    Frame(R"(42["singlePlayerObj"])", 3ms);
    // Addressed to another namespace, so it leaves no line in the expected output.
    Frame(R"(42/other,["hidden",1])", 4ms);
    // The 1 after 42 is an acknowledgement id; it is skipped and must not end up in the name or
    // the arguments.
    Frame(R"(421["withAck",{"a":1},"b"])", 5ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{R"(event playerObject [[{"userId":"7","isturn":true}]])",
                                                       "event startRoundWaiting [9]", "event singlePlayerObj []",
                                                       R"(event withAck [{"a":1},"b"])"}));
}

TEST_F(SocketIoSessionTest, AnswersEveryPingAndTakesASilentServerAsLostAfterIntervalPlusTimeout) {
    Join();
    // 300 ms interval + 200 ms timeout after the open packet at 0.
    EXPECT_EQ(session.NextDeadline(), start + 500ms);
    Frame("2", 300ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"send 3"}));
    // The ping at 300 ms starts the silence afresh: 300 + 500 = 800. The two timer calls below
    // stand one millisecond before the limit and exactly on it.
    EXPECT_EQ(session.NextDeadline(), start + 800ms);
    session.OnTimer(start + 799ms);
    EXPECT_TRUE(output.Take().empty());
    session.OnTimer(start + 800ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"end", "disconnected ping timeout"}));
    // An ended session wants no more timer calls.
    EXPECT_FALSE(session.NextDeadline().has_value());
}

TEST_F(SocketIoSessionTest, AServerThatNeverAnswersFailsTheConnectAtTheTimeOut) {
    session.Begin(start);
    EXPECT_EQ(session.NextDeadline(), start + 4000ms);
    session.OnTimer(start + 3999ms);
    EXPECT_TRUE(output.Take().empty());
    session.OnTimer(start + 4000ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"end", "failed timeout"}));
}

TEST_F(SocketIoSessionTest, AServerThatOpensButNeverAcceptsTheJoinAlsoTimesOut) {
    session.Begin(start);
    Frame(R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000})", 100ms);
    output.Take();
    // The ping limit would be 100 + 25000 + 20000 ms, far later, so the connect limit still
    // decides. The open packet must not replace or extend it.
    EXPECT_EQ(session.NextDeadline(), start + 4000ms);
    session.OnTimer(start + 4000ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"end", "failed timeout"}));
}

TEST_F(SocketIoSessionTest, EveryWayTheServerEndsIsReportedOnceWithItsReason) {
    struct Ending {
        // Whether the join is accepted before the ending frame arrives; this alone decides between
        // "failed" and "disconnected", as the two rows with "41" show.
        bool joined;
        std::string frame;
        std::vector<std::string> said;
    };
    const std::vector<Ending> endings = {
        {false, R"(44{"message":"Authentication error"})", {"end", "failed Authentication error"}},
        {false, R"(44"plain reason")", {"end", "failed plain reason"}},
        {false, "41", {"end", "failed io server disconnect"}},
        {true, "41", {"end", "disconnected io server disconnect"}},
        {true, "1", {"end", "disconnected transport close"}},
        {false, R"(0{"sid":""})", {"end", "failed parse error"}},
    };
    for (const Ending& ending : endings) {
        RecordedOutput said;
        SocketIoSession fresh({std::nullopt, 4000ms}, said);
        fresh.Begin(start);
        // A row whose frame starts with 0 is itself the open packet under test, so it must not
        // come second.
        if (ending.frame.front() != '0') fresh.OnFrame(kOpen, start);
        if (ending.joined) fresh.OnFrame("40", start);
        said.Take();
        fresh.OnFrame(ending.frame, start);
        // A late event, the transport's own end and a timer an hour on all follow the ending. None
        // may add a line, or the owner would hear of one ending twice.
        fresh.OnFrame(R"(42["late",1])", start);
        fresh.OnTransportEnded("transport close");
        fresh.OnTimer(start + 1h);
        EXPECT_EQ(said.Take(), ending.said) << ending.frame;
        EXPECT_EQ(fresh.CurrentPhase(), SocketIoSession::Phase::Ended) << ending.frame;
    }
}

TEST_F(SocketIoSessionTest, ALostTransportIsAFailedConnectBeforeTheJoinAndADisconnectAfterIt) {
    session.Begin(start);
    session.OnTransportEnded("transport error");
    // There is no "end" line here, unlike after a server's goodbye: the transport is already gone
    // and needs no closing.
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"failed transport error"}));

    RecordedOutput said;
    SocketIoSession joined({std::nullopt, 4000ms}, said);
    joined.Begin(start);
    joined.OnFrame(kOpen, start);
    joined.OnFrame("40", start);
    said.Take();
    joined.OnTransportEnded("transport close");
    EXPECT_EQ(said.Take(), (std::vector<std::string>{"disconnected transport close"}));
}

TEST_F(SocketIoSessionTest, ClosingSaysGoodbyeWhenJoinedAndReportsNothing) {
    Join();
    session.Emit(R"(42["leftFromTable",""])");
    // The goodbye packet 41 goes out after the emits already made and before the transport is
    // ended. What follows, an emit and the transport's end, is silent, since the closing side
    // already knows.
    session.Close();
    session.Emit(R"(42["tooLate",""])");
    session.OnTransportEnded("transport close");
    EXPECT_EQ(output.Take(), (std::vector<std::string>{R"(send 42["leftFromTable",""])", "send 41", "end"}));

    RecordedOutput said;
    SocketIoSession connecting({std::nullopt, 4000ms}, said);
    connecting.Begin(start);
    connecting.Emit(R"(42["never",1])");
    // Closed before the join, the session drops the waiting emit and sends no 41, because there is
    // no namespace to leave. The open packet that arrives afterwards must not trigger a join.
    connecting.Close();
    connecting.OnFrame(kOpen, start);
    EXPECT_EQ(said.Take(), (std::vector<std::string>{"end"}));
}

TEST_F(SocketIoSessionTest, MalformedFramesAreDroppedAndTheConnectionGoesOn) {
    Join();
    // Among these are well-formed packets that do not fit: an event with the reserved name
    // "connect", an event whose payload is no array, binary packets, and a second open packet on a
    // joined session.
    for (std::string frame :
         {"", "9", "4", "4x", "42[", R"(42["connect"])", R"(42{"a":1})", R"(451-["bin",{"_placeholder":true,"num":0}])",
          "431[]", "bAQID", R"(0{"sid":"again","pingInterval":1,"pingTimeout":1})"}) {
        Frame(frame, 1ms);
    }
    Frame(R"(42["still",true])", 2ms);
    EXPECT_EQ(output.Take(), (std::vector<std::string>{"event still [true]"}));
    EXPECT_EQ(session.CurrentPhase(), SocketIoSession::Phase::Connected);
}

}  // namespace
}  // namespace platform
