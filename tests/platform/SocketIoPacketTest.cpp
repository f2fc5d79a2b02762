/*
 * Checks the text formats spoken to a Socket.IO server, layer by layer. An Engine.IO frame is one
 * type digit plus data; the data of an Open packet is parsed as the handshake, while the data of a
 * Message packet is itself a Socket.IO packet. Decoders return a result with either a value or an
 * error text, so malformed input is reported, not thrown. Valid packets are also encoded again and
 * compared with the original text, and the last tests cover the address the connection is made to.
 */
#include "platform/EngineIoHandshake.h"
#include "platform/EngineIoPacket.h"
#include "platform/SocketIoAddress.h"
#include "platform/SocketIoPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Each pair is checked in both directions. In 42["a"] the 4 marks an Engine.IO message and the
// rest, 2["a"], is its data, passed on untouched even though it begins with a digit too.
TEST(EngineIoPacketTest, EveryTypeTravelsAsItsDigitFollowedByItsData) {
    const std::vector<std::pair<EngineIoPacket, std::string>> cases = {
        {{EngineIoPacketType::Open, R"({"sid":"a"})"}, R"(0{"sid":"a"})"},
        {{EngineIoPacketType::Close}, "1"},
        {{EngineIoPacketType::Ping}, "2"},
        {{EngineIoPacketType::Pong, "probe"}, "3probe"},
        {{EngineIoPacketType::Message, R"(2["a"])"}, R"(42["a"])"},
        {{EngineIoPacketType::Upgrade}, "5"},
        {{EngineIoPacketType::Noop}, "6"},
    };
    for (const auto& [packet, frame] : cases) {
        EXPECT_EQ(packet.Encode(), frame);
        EngineIoPacketResult decoded = EngineIoPacket::Decode(frame);
        ASSERT_TRUE(decoded.ok()) << frame;
        EXPECT_EQ(decoded.packet->Type(), packet.Type()) << frame;
        EXPECT_EQ(decoded.packet->Data(), packet.Data()) << frame;
    }
}

TEST(EngineIoPacketTest, RefusesEmptyFramesAndUnknownTypes) {
    // The first character alone decides the type and must be a digit from 0 to 6. Leading blanks
    // are not skipped, so " 4" is refused as well.
    for (std::string frame : {"", "7", "x2", "-1", " 4"}) {
        EngineIoPacketResult decoded = EngineIoPacket::Decode(frame);
        EXPECT_FALSE(decoded.ok()) << frame;
        EXPECT_FALSE(decoded.error.empty()) << frame;
    }
}

TEST(EngineIoHandshakeTest, ReadsTheSessionAndItsHeartbeat) {
    auto parsed = EngineIoHandshake::Parse(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.handshake->sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(parsed.handshake->pingInterval.count(), 25000);
    // The limit is the sum of both heartbeat values: 25000 + 20000 = 45000 ms. Silence is normal
    // for a whole ping interval, so only the timeout on top of it points to a dead connection.
    EXPECT_EQ(parsed.handshake->SilenceLimit().count(), 45000);
    EXPECT_EQ(parsed.handshake->maxPayload, 1000000u);
}

TEST(EngineIoHandshakeTest, RefusesOpenPacketsWithoutAUsableSessionOrHeartbeat) {
    // The cases break one thing at a time: data that is no JSON object, then a session id that is
    // missing, empty or not text, then an interval that is missing, quoted, zero, negative or
    // fractional, and last a timeout too large to accept.
    for (std::string data :
         {"", "[]", "not json", R"({"pingInterval":1,"pingTimeout":1})",
          R"({"sid":"","pingInterval":1,"pingTimeout":1})", R"({"sid":7,"pingInterval":1,"pingTimeout":1})",
          R"({"sid":"a","pingTimeout":1})", R"({"sid":"a","pingInterval":"25000","pingTimeout":1})",
          R"({"sid":"a","pingInterval":0,"pingTimeout":1})", R"({"sid":"a","pingInterval":-5,"pingTimeout":1})",
          R"({"sid":"a","pingInterval":2.5,"pingTimeout":1})",
          R"({"sid":"a","pingInterval":1,"pingTimeout":99999999999999})"}) {
        EXPECT_FALSE(EngineIoHandshake::Parse(data).ok()) << data;
    }
}

// One packet as text beside the fields it must decode to. An absent ackId differs from an id of 0,
// and attachments is the count announced in the text, not binary data that is present.
struct WirePacket {
    std::string text;
    SocketIoPacketType type;
    std::string nsp;
    std::optional<std::uint64_t> ackId;
    std::size_t attachments;
    std::string data;  // its JSON text, empty when there is none
};

TEST(SocketIoPacketTest, EveryTypeDecodesAndEncodesBackToTheSameText) {
    // The fields stand in a fixed order: type digit, attachment count with a dash, namespace with
    // a comma, ack id, JSON data. So 61-/admin,456[...] is type 6 with 1 attachment, namespace
    // /admin and ack id 456, and 312["ok"] is type 3 with ack id 12. The namespace "/" is implied
    // when none is written.
    const std::vector<WirePacket> cases = {
        {"0", SocketIoPacketType::Connect, "/", {}, 0, ""},
        {R"(0{"token":"abc"})", SocketIoPacketType::Connect, "/", {}, 0, R"({"token":"abc"})"},
        {R"(0/admin,{"sid":"oSO0OpakMV_3jnilAAAA"})",
         SocketIoPacketType::Connect,
         "/admin",
         {},
         0,
         R"({"sid":"oSO0OpakMV_3jnilAAAA"})"},
        {"1", SocketIoPacketType::Disconnect, "/", {}, 0, ""},
        {"1/admin,", SocketIoPacketType::Disconnect, "/admin", {}, 0, ""},
        {R"(2["playerObject",[{"userId":"7"}]])",
         SocketIoPacketType::Event,
         "/",
         {},
         0,
         R"(["playerObject",[{"userId":"7"}]])"},
        {R"(2/admin,456["project:delete",123])", SocketIoPacketType::Event, "/admin", 456, 0,
         R"(["project:delete",123])"},
        {R"(312["ok"])", SocketIoPacketType::Ack, "/", 12, 0, R"(["ok"])"},
        {R"(3/admin,456[])", SocketIoPacketType::Ack, "/admin", 456, 0, "[]"},
        {R"(4{"message":"Not authorized"})",
         SocketIoPacketType::ConnectError,
         "/",
         {},
         0,
         R"({"message":"Not authorized"})"},
        {R"(51-["hello",{"_placeholder":true,"num":0}])",
         SocketIoPacketType::BinaryEvent,
         "/",
         {},
         1,
         R"(["hello",{"_placeholder":true,"num":0}])"},
        {R"(61-/admin,456[{"_placeholder":true,"num":0}])", SocketIoPacketType::BinaryAck, "/admin", 456, 1,
         R"([{"_placeholder":true,"num":0}])"},
    };
    for (const WirePacket& wire : cases) {
        SocketIoPacketResult decoded = SocketIoPacket::Decode(wire.text);
        ASSERT_TRUE(decoded.ok()) << wire.text << ": " << decoded.error;
        const SocketIoPacket& packet = *decoded.packet;
        EXPECT_EQ(packet.type, wire.type) << wire.text;
        EXPECT_EQ(packet.nsp, wire.nsp) << wire.text;
        EXPECT_EQ(packet.ackId, wire.ackId) << wire.text;
        EXPECT_EQ(packet.attachments, wire.attachments) << wire.text;
        EXPECT_EQ(packet.data ? WriteJson(*packet.data) : "", wire.data) << wire.text;
        // Encoding must leave out the default namespace and keep the JSON keys in their order, or
        // the text would differ from what came in.
        EXPECT_EQ(packet.Encode(), wire.text);
    }
}

TEST(SocketIoPacketTest, RefusesMalformedPackets) {
    // The second text only labels a failing case in the test output; it is not compared with the
    // decoder's own message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {"7", "unknown type"},
        {"a[]", "type is not a digit"},
        {"2", "event without data"},
        {"2[", "data that is not JSON"},
        {R"(2["a"] x)", "trailing text"},
        {"2{}", "event data that is not an array"},
        {"2[]", "event without a name"},
        {"2[1,2]", "event name that is not text"},
        {R"(2["connect"])", "reserved event name"},
        {R"(2["disconnect","x"])", "reserved event name"},
        {"0[]", "connect data that is not an object"},
        {"0\"x\"", "connect data that is text"},
        {"1{}", "disconnect with data"},
        {"4", "connect error without a reason"},
        {"4[1]", "connect error with an array"},
        {"3[]", "ack without an id"},
        {"312{}", "ack data that is not an array"},
        {R"(5["a"])", "binary event without its count"},
        {R"(51["a"])", "binary count without its dash"},
        {R"(21234567890123456["a"])", "ack id too long for its counter"},
        {"2/admin", "namespace without data"},
    };
    for (const auto& [text, label] : cases) {
        SocketIoPacketResult decoded = SocketIoPacket::Decode(text);
        EXPECT_FALSE(decoded.ok()) << label << ": " << text;
        EXPECT_FALSE(decoded.error.empty()) << label;
    }
}

TEST(SocketIoPacketTest, BuildsTheClientsPacketsAndSplitsEventsIntoNameAndArguments) {
    EXPECT_EQ(SocketIoPacket::Connect(std::nullopt).Encode(), "0");
    EXPECT_EQ(SocketIoPacket::Connect(Json{{"token", "t\xc3\xa9"}}).Encode(), R"(0{"token":"t\u00e9"})");
    EXPECT_EQ(SocketIoPacket::Disconnect().Encode(), "1");
    // An empty string still counts as an argument and stays in the array.
    EXPECT_EQ(SocketIoPacket::Event("leftFromTable", Json("")).Encode(), R"(2["leftFromTable",""])");
    // The keys must come out as inserted: sorted by name, diceNumber would stand before userId and
    // the expected text would not match.
    Json body = Json::object();
    body["userId"] = "7";
    body["diceNumber"] = 6;
    EXPECT_EQ(SocketIoPacket::Event("diceRoll", body).Encode(), R"(2["diceRoll",{"userId":"7","diceNumber":6}])");

    auto decoded = SocketIoPacket::Decode(R"(2["moveTokenResult",{"tokenIndex":2},"second"])");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.packet->EventName(), "moveTokenResult");
    // The arguments are the event array without its first element, the name, given back as JSON
    // text. However many there are, they remain an array.
    EXPECT_EQ(decoded.packet->EventArguments(), R"([{"tokenIndex":2},"second"])");
    auto bare = SocketIoPacket::Decode(R"(2["singlePlayerObj"])");
    ASSERT_TRUE(bare.ok());
    // An event with only a name yields an empty array, not empty text, so the result can still be
    // parsed as JSON.
    EXPECT_EQ(bare.packet->EventArguments(), "[]");
}

// Pairs an address setting with the host, port and request target it must produce.
struct AddressCase {
    std::string address;
    std::string host;
    std::string port;
    std::string target;
};

TEST(SocketIoAddressTest, TurnsTheAddressSettingIntoTheWebSocketTarget) {
    const std::vector<AddressCase> cases = {
        {"http://127.0.0.1:3012/socket.io/", "127.0.0.1", "3012", "/socket.io/?EIO=4&transport=websocket"},
        {"http://127.0.0.1:3012", "127.0.0.1", "3012", "/socket.io/?EIO=4&transport=websocket"},
        {"ws://localhost/", "localhost", "80", "/socket.io/?EIO=4&transport=websocket"},
        {"http://game.local:8080/realtime", "game.local", "8080", "/realtime/?EIO=4&transport=websocket"},
        {"http://[::1]:3012/socket.io/", "::1", "3012", "/socket.io/?EIO=4&transport=websocket"},
    };
    for (const AddressCase& wanted : cases) {
        SocketIoAddressResult parsed = SocketIoAddress::Parse(wanted.address);
        ASSERT_TRUE(parsed.ok()) << wanted.address << ": " << parsed.error;
        EXPECT_EQ(parsed.address->host, wanted.host) << wanted.address;
        EXPECT_EQ(parsed.address->port, wanted.port) << wanted.address;
        EXPECT_EQ(parsed.address->Target(), wanted.target) << wanted.address;
    }
    // The parsed host is ::1 without brackets, so HostHeader has to add them again; an IPv4 host
    // is joined to its port as it is.
    EXPECT_EQ(SocketIoAddress::Parse("http://[::1]:3012/").address->HostHeader(), "[::1]:3012");
    EXPECT_EQ(SocketIoAddress::Parse("http://127.0.0.1:3012/").address->HostHeader(), "127.0.0.1:3012");
}

// Besides unsupported schemes and bad ports, this covers user names, queries, fragments, blanks
// and unbalanced brackets. A query must be refused because Target() appends its own, beginning
// with "?EIO=4".
TEST(SocketIoAddressTest, RefusesAddressesItCannotReach) {
    for (std::string address :
         {"", "127.0.0.1:3012", "https://127.0.0.1/", "wss://127.0.0.1/", "ftp://host/", "http://", "http://:3012/",
          "http://host:/", "http://host:0/", "http://host:65536/", "http://host:12a/", "http://user@host/",
          "http://host/socket.io/?EIO=3", "http://host/a#b", "http://[::1/", "http://[::1]x/", "http://ho st/",
          "http://host/a b"}) {
        SocketIoAddressResult parsed = SocketIoAddress::Parse(address);
        EXPECT_FALSE(parsed.ok()) << address;
        // The shared phrase is part of what callers see, so a rewording of the parser's message
        // has to be matched here.
        EXPECT_NE(parsed.error.find("invalid game server address"), std::string::npos) << address;
    }
}

}  // namespace
}  // namespace platform
