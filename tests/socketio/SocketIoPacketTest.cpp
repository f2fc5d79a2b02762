// The Socket.IO packet codec, read into either side's JSON type: what every well-formed packet reads as and
// writes back to, why each malformed one is refused, and the packets each side builds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

#include "socketio/SocketIoPacket.h"

namespace socketio {

// Failures name the error rather than its bytes.
void PrintTo(SocketIoPacketError error, std::ostream* out) { *out << DescribeSocketIoPacketError(error); }

namespace {

// An empty fixture that carries the JSON type as its parameter. Each TYPED_TEST below is compiled
// and run once for each type in the list, and reaches that type as TypeParam.
template <class Json>
class SocketIoPacketTest : public ::testing::Test {};

using JsonTypes = ::testing::Types<nlohmann::json, nlohmann::ordered_json>;

// The server reads packets into nlohmann::json, the client into nlohmann::ordered_json.
struct JsonTypeNames {
    // Gives the test names a readable suffix instead of a number. Anything other than
    // nlohmann::json is called ClientJson, so a third type in the list would need its own branch.
    template <class Json>
    static std::string GetName(int) {
        return std::is_same_v<Json, nlohmann::json> ? "ServerJson" : "ClientJson";
    }
};
TYPED_TEST_SUITE(SocketIoPacketTest, JsonTypes, JsonTypeNames);

// Builds empty arrays inside one another: Nested(3) is [[[]]].
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Decodes each text, compares the fields, and encodes the packet again. The texts must therefore
// be in the exact form that Encode writes: compact JSON, and no namespace when it is the default
// one. Objects with several members list them alphabetically, because nlohmann::json sorts its
// keys while ordered_json keeps their order, and both must give the same text.
TYPED_TEST(SocketIoPacketTest, EveryTypeReadsAndWritesBackToTheSameText) {
    const struct {
        std::string text;
        SocketIoPacketType type;
        // The default namespace "/" is left out of the text. Any other one stands before the ack
        // id and ends with a comma, as in 2/chat,5["x"].
        const char* nsp;
        // Digits between the type and the data: 212["ask",1] is type 2 with id 12, not type 21.
        std::optional<std::uint64_t> ackId;
        // Written right after the type and closed by a dash. So 61-/admin,456[...] reads as type
        // 6, one attachment, namespace /admin, ack id 456, then the data.
        std::size_t attachments;
        std::string data;  // its JSON text, empty when there is none
    } cases[] = {
        {"0", SocketIoPacketType::Connect, "/", std::nullopt, 0, ""},
        {"0{\"token\":\"abc\"}", SocketIoPacketType::Connect, "/", std::nullopt, 0, "{\"token\":\"abc\"}"},
        {"0/admin,", SocketIoPacketType::Connect, "/admin", std::nullopt, 0, ""},
        {"0/admin,{\"token\":\"x\"}", SocketIoPacketType::Connect, "/admin", std::nullopt, 0, "{\"token\":\"x\"}"},
        {"0/admin,{\"sid\":\"oSO0OpakMV_3jnilAAAA\"}", SocketIoPacketType::Connect, "/admin", std::nullopt, 0,
         "{\"sid\":\"oSO0OpakMV_3jnilAAAA\"}"},
        {"1", SocketIoPacketType::Disconnect, "/", std::nullopt, 0, ""},
        {"1/admin,", SocketIoPacketType::Disconnect, "/admin", std::nullopt, 0, ""},
        {"2[\"joinRoom\",{\"roomId\":\"r\"}]", SocketIoPacketType::Event, "/", std::nullopt, 0,
         "[\"joinRoom\",{\"roomId\":\"r\"}]"},
        {"2[\"playerObject\",[{\"userId\":\"7\"}]]", SocketIoPacketType::Event, "/", std::nullopt, 0,
         "[\"playerObject\",[{\"userId\":\"7\"}]]"},
        {"212[\"ask\",1]", SocketIoPacketType::Event, "/", 12, 0, "[\"ask\",1]"},
        {"2/chat,5[\"x\"]", SocketIoPacketType::Event, "/chat", 5, 0, "[\"x\"]"},
        {"2/admin,456[\"project:delete\",123]", SocketIoPacketType::Event, "/admin", 456, 0,
         "[\"project:delete\",123]"},
        {"2[\"deep\"," + Nested(SocketIoLimits::kMaxDepth - 1) + "]", SocketIoPacketType::Event, "/", std::nullopt, 0,
         "[\"deep\"," + Nested(SocketIoLimits::kMaxDepth - 1) + "]"},
        {"31[]", SocketIoPacketType::Ack, "/", 1, 0, "[]"},
        {"312[\"ok\"]", SocketIoPacketType::Ack, "/", 12, 0, "[\"ok\"]"},
        {"3/admin,456[]", SocketIoPacketType::Ack, "/admin", 456, 0, "[]"},
        {"4{\"message\":\"Not authorized\"}", SocketIoPacketType::ConnectError, "/", std::nullopt, 0,
         "{\"message\":\"Not authorized\"}"},
        {"51-[\"x\",{\"_placeholder\":true,\"num\":0}]", SocketIoPacketType::BinaryEvent, "/", std::nullopt, 1,
         "[\"x\",{\"_placeholder\":true,\"num\":0}]"},
        {"51-[\"hello\",{\"_placeholder\":true,\"num\":0}]", SocketIoPacketType::BinaryEvent, "/", std::nullopt, 1,
         "[\"hello\",{\"_placeholder\":true,\"num\":0}]"},
        {"61-/admin,456[{\"_placeholder\":true,\"num\":0}]", SocketIoPacketType::BinaryAck, "/admin", 456, 1,
         "[{\"_placeholder\":true,\"num\":0}]"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        SocketIoPacket<TypeParam> packet;
        // Decode fills the packet passed in and returns the reason for a failure. It has to
        // succeed before the fields below mean anything, hence the ASSERT.
        ASSERT_EQ(SocketIoPacket<TypeParam>::Decode(test.text, packet), SocketIoPacketError::None);
        EXPECT_EQ(packet.type, test.type);
        EXPECT_EQ(packet.nsp, test.nsp);
        EXPECT_EQ(packet.ackId, test.ackId);
        EXPECT_EQ(packet.attachments, test.attachments);
        EXPECT_EQ(packet.data ? packet.data->dump() : "", test.data);
        EXPECT_EQ(packet.Encode(), test.text);
    }
}

// Each row is meant to break one rule, and the expected reason shows which check caught it. The
// order of checks matters too: stray closers before deep data are bad JSON as well, yet must be
// reported as TooDeep, since the nesting guard has to run before the parser.
TYPED_TEST(SocketIoPacketTest, RefusesMalformedPacketsWithTheirReason) {
    const struct {
        const char* name;
        // Some rows sit just past a limit. The array holding "x" is a level of its own, so
        // Nested(kMaxDepth) inside it makes kMaxDepth + 1 levels, while the test above accepts
        // kMaxDepth - 1 inside. In 51000- the count is 1000, four digits long, and in
        // 21234567890123456 the ack id is the 16 digits after the type.
        std::string text;
        SocketIoPacketError error;
    } cases[] = {
        {"empty", "", SocketIoPacketError::Empty},
        {"type past the last", "7", SocketIoPacketError::UnknownType},
        {"type far past the last", "9", SocketIoPacketError::UnknownType},
        {"type not a digit", "x", SocketIoPacketError::UnknownType},
        {"type not a digit, with data", "a[]", SocketIoPacketError::UnknownType},
        {"event without data", "2", SocketIoPacketError::WrongData},
        {"event data an object", "2{}", SocketIoPacketError::WrongData},
        {"event without a name", "2[]", SocketIoPacketError::WrongData},
        {"event name not text", "2[1,2]", SocketIoPacketError::WrongData},
        {"reserved event name", "2[\"connect\"]", SocketIoPacketError::WrongData},
        {"reserved event name with an argument", "2[\"disconnect\",\"x\"]", SocketIoPacketError::WrongData},
        {"namespace without data", "2/admin", SocketIoPacketError::WrongData},
        {"data cut short", "2[", SocketIoPacketError::BadJson},
        {"a bracket too many", "2[\"a\"]]", SocketIoPacketError::BadJson},
        {"trailing text", "2[\"a\"] x", SocketIoPacketError::BadJson},
        {"ill-formed UTF-8 in a string", "2[\"\xff\"]", SocketIoPacketError::BadJson},
        {"overlong UTF-8 in a string", "2[\"\xc0\xaf\"]", SocketIoPacketError::BadJson},
        {"a lone surrogate escape", "2[\"\\ud800\"]", SocketIoPacketError::BadJson},
        {"connect data an array", "0[1]", SocketIoPacketError::WrongData},
        {"connect data an empty array", "0[]", SocketIoPacketError::WrongData},
        {"connect data text", "0\"token\"", SocketIoPacketError::WrongData},
        {"disconnect with data", "1{}", SocketIoPacketError::WrongData},
        {"connect error without a reason", "4", SocketIoPacketError::WrongData},
        {"connect error with an array", "4[1]", SocketIoPacketError::WrongData},
        {"ack without an id", "3[]", SocketIoPacketError::WrongData},
        {"ack data an object", "31{}", SocketIoPacketError::WrongData},
        {"ack data an object, longer id", "312{}", SocketIoPacketError::WrongData},
        {"binary event without its count", "5[\"x\"]", SocketIoPacketError::BadAttachments},
        {"binary count without its dash", "51[\"x\"]", SocketIoPacketError::BadAttachments},
        {"binary count of four digits", "51000-[\"x\"]", SocketIoPacketError::BadAttachments},
        {"ack id too long for its counter", "21234567890123456[\"x\"]", SocketIoPacketError::BadAckId},
        {"namespace past its limit", "0/" + std::string(200, 'n') + ",", SocketIoPacketError::BadNamespace},
        {"data past the depth limit", "2[\"x\"," + Nested(40) + "]", SocketIoPacketError::TooDeep},
        {"one level past the depth limit", "2[\"x\"," + Nested(SocketIoLimits::kMaxDepth) + "]",
         SocketIoPacketError::TooDeep},
        {"stray closers before deep data", "2]]]]" + std::string(SocketIoLimits::kMaxDepth + 1, '['),
         SocketIoPacketError::TooDeep},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SocketIoPacket<TypeParam> packet;
        // Only the reason is checked; what a failed Decode leaves in the packet is not laid down
        // here.
        EXPECT_EQ(SocketIoPacket<TypeParam>::Decode(test.text, packet), test.error);
    }
}

// An event's data is one array whose first element is the name. EventArgument gives the element
// after it, and EventArguments gives all the rest as an array.
TYPED_TEST(SocketIoPacketTest, SplitsAnEventIntoItsNameAndArguments) {
    using Packet = SocketIoPacket<TypeParam>;
    // Reused for three decodes in a row, so the checks also show that nothing of an earlier event
    // remains after a later one.
    Packet packet;
    ASSERT_EQ(Packet::Decode("2[\"moveTokenResult\",{\"tokenIndex\":2},\"second\"]", packet),
              SocketIoPacketError::None);
    EXPECT_EQ(packet.EventName(), "moveTokenResult");
    // The nested braces build an object with one member, not an array, because the inner pair
    // begins with a string.
    EXPECT_EQ(packet.EventArgument(), TypeParam({{"tokenIndex", 2}}));
    EXPECT_EQ(packet.EventArguments().dump(), "[{\"tokenIndex\":2},\"second\"]");
    ASSERT_EQ(Packet::Decode("2[\"singlePlayerObj\"]", packet), SocketIoPacketError::None);
    EXPECT_EQ(packet.EventName(), "singlePlayerObj");
    // With no argument the single form gives null while the list form gives an empty array, so a
    // handler taking one argument must be ready for null.
    EXPECT_TRUE(packet.EventArgument().is_null());
    EXPECT_EQ(packet.EventArguments().dump(), "[]");
    ASSERT_EQ(Packet::Decode("0{\"token\":\"t\"}", packet), SocketIoPacketError::None);
    EXPECT_EQ(packet.EventName(), "") << "a connect has no event name";
}

// Keeps the encoded text pure ASCII, whatever the strings hold.
TYPED_TEST(SocketIoPacketTest, WritesEveryCharacterOutsideAsciiAsAnEscape) {
    using Packet = SocketIoPacket<TypeParam>;
    EXPECT_EQ(Packet::Connect(TypeParam{{"token", "t\xc3\xa9"}}).Encode(), "0{\"token\":\"t\\u00e9\"}");
    EXPECT_EQ(Packet::Event("sendMessage", "\xf0\x9f\x98\x80").Encode(), "2[\"sendMessage\",\"\\ud83d\\ude00\"]");
    EXPECT_EQ(Packet::Event("sendMessage", "a\xff").Encode(), "2[\"sendMessage\",\"a\\ufffd\"]")
        << "ill-formed UTF-8 is replaced, not sent on";
}

// Uses ordered_json, so that members are written in the order they were added.
TEST(SocketIoPacketBuildTest, BuildsTheClientsPacketsWithTheirMembersInOrder) {
    using Packet = SocketIoPacket<nlohmann::ordered_json>;
    EXPECT_EQ(Packet::Connect(std::nullopt).Encode(), "0");
    EXPECT_EQ(Packet::Disconnect().Encode(), "1");
    // An empty string is still an argument and is written as one; the event is not shortened to
    // its name alone.
    EXPECT_EQ(Packet::Event("leftFromTable", "").Encode(), "2[\"leftFromTable\",\"\"]");
    // Adds userId before diceNumber, the reverse of alphabetical order, so a JSON type that sorts
    // its keys would fail the check below.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["userId"] = "7";
    body["diceNumber"] = 6;
    EXPECT_EQ(Packet::Event("diceRoll", body).Encode(), "2[\"diceRoll\",{\"userId\":\"7\",\"diceNumber\":6}]");
    Packet read;
    // The same in the reading direction: z before a must survive decoding and writing out again.
    ASSERT_EQ(Packet::Decode("2[\"report\",{\"z\":1,\"a\":2}]", read), SocketIoPacketError::None);
    EXPECT_EQ(read.EventArguments().dump(), "[{\"z\":1,\"a\":2}]") << "members stay in the order they came";
}

// The server's side uses the sorting JSON type, which makes no difference here because each object
// has a single member.
TEST(SocketIoPacketBuildTest, BuildsTheServersAnswers) {
    using Packet = SocketIoPacket<nlohmann::json>;
    EXPECT_EQ(Packet::Connect(nlohmann::json{{"sid", "abc"}}).Encode(), "0{\"sid\":\"abc\"}");
    // The reason is wrapped in an object under "message". The namespace /admin is written out with
    // its comma, while "/" in the next check leaves no trace in the text.
    EXPECT_EQ(Packet::ConnectError("/admin", "Invalid namespace").Encode(),
              "4/admin,{\"message\":\"Invalid namespace\"}");
    EXPECT_EQ(Packet::ConnectError("/", "Unauthorized").Encode(), "4{\"message\":\"Unauthorized\"}");
    Packet event = Packet::Event("x", 1);
    // The ack id is not an argument of Event but is set afterwards, and Encode puts it between
    // type and data: 27["x",1] is type 2 with id 7.
    event.ackId = 7;
    EXPECT_EQ(event.Encode(), "27[\"x\",1]");
}

}  // namespace
}  // namespace socketio
