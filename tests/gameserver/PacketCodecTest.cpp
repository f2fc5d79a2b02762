// The Engine.IO and Socket.IO packet codecs: what each well-formed packet reads as, and why each malformed
// one is refused.
#include <gtest/gtest.h>

#include "server/game/EnginePacket.h"
#include "server/game/PollingPayload.h"
#include "server/game/SocketPacket.h"

namespace server::game {
namespace {

// Each row pairs a text with the reading expected of it, and std::nullopt marks a text that must
// be refused: an empty one, a digit past 6, or a letter other than b. A leading b reads as a
// binary Message whose data stays in its encoded text form, so "bAQID" gives "AQID".
TEST(EnginePacketTest, ReadsTheTypeDigitAndKeepsTheRest) {
    const struct {
        const char* text;
        std::optional<EnginePacketType> type;
        const char* data;
        bool isBinary;
    } cases[] = {
        {"0{\"sid\":\"a\"}", EnginePacketType::Open, "{\"sid\":\"a\"}", false},
        {"1", EnginePacketType::Close, "", false},
        {"2", EnginePacketType::Ping, "", false},
        {"2probe", EnginePacketType::Ping, "probe", false},
        {"3", EnginePacketType::Pong, "", false},
        {"42[\"a\"]", EnginePacketType::Message, "2[\"a\"]", false},
        {"5", EnginePacketType::Upgrade, "", false},
        {"6", EnginePacketType::Noop, "", false},
        {"bAQID", EnginePacketType::Message, "AQID", true},
        {"", std::nullopt, "", false},
        {"7", std::nullopt, "", false},
        {"x4", std::nullopt, "", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const auto packet = EnginePacket::Parse(test.text);
        // A fatal check, so that the lines below dereference packet and test.type only when both
        // hold a value. Refused rows stop here.
        ASSERT_EQ(packet.has_value(), test.type.has_value());
        if (!packet) continue;
        EXPECT_EQ(packet->type, *test.type);
        EXPECT_EQ(packet->data, test.data);
        EXPECT_EQ(packet->isBinary, test.isBinary);
    }
    EXPECT_EQ(EnginePacket::Encode(EnginePacketType::Pong, "probe"), "3probe");
}

TEST(PollingPayloadTest, SplitsAndJoinsOnTheRecordSeparator) {
    using Records = std::vector<std::string_view>;
    // The literals are broken after each \x1e because a hex escape takes in every hex digit that
    // follows it: "\x1e4b" would be read as one escape, not as a separator and "4b".
    EXPECT_EQ(PollingPayload::Split("4a\x1e"
                                    "4b\x1e"
                                    "2"),
              (Records{"4a", "4b", "2"}));
    EXPECT_EQ(PollingPayload::Split("4a"), (Records{"4a"}));
    // A text with n separators splits into n + 1 records, so an empty body is one empty record and
    // a lone separator is two. Join of no packets gives the same empty text, which Split therefore
    // doesn't turn back into an empty list.
    EXPECT_EQ(PollingPayload::Split(""), (Records{""}));
    EXPECT_EQ(PollingPayload::Split("\x1e"), (Records{"", ""}));
    EXPECT_EQ(PollingPayload::Join({MakePacket("2"), MakePacket("42[\"x\"]")}),
              "2\x1e"
              "42[\"x\"]");
    EXPECT_EQ(PollingPayload::Join({}), "");
}

TEST(SocketPacketTest, ReadsWellFormedPackets) {
    const struct {
        const char* text;
        SocketPacketType type;
        const char* nsp;
        // Optional, so that a packet without an acknowledgement id differs from one whose id is 0.
        // The digits after the type are the id: "212[...]" is type 2 with id 12.
        std::optional<std::uint64_t> ackId;
        // Compared with the compact dump of the parsed value. A packet without a payload holds
        // JSON null, hence "null" in those rows.
        const char* data;
    } cases[] = {
        {"0", SocketPacketType::Connect, "/", std::nullopt, "null"},
        {"0{\"token\":\"abc\"}", SocketPacketType::Connect, "/", std::nullopt, "{\"token\":\"abc\"}"},
        {"0/admin,", SocketPacketType::Connect, "/admin", std::nullopt, "null"},
        {"0/admin,{\"token\":\"x\"}", SocketPacketType::Connect, "/admin", std::nullopt, "{\"token\":\"x\"}"},
        {"1", SocketPacketType::Disconnect, "/", std::nullopt, "null"},
        {"2[\"joinRoom\",{\"roomId\":\"r\"}]", SocketPacketType::Event, "/", std::nullopt,
         "[\"joinRoom\",{\"roomId\":\"r\"}]"},
        {"212[\"ask\",1]", SocketPacketType::Event, "/", 12, "[\"ask\",1]"},
        {"2/chat,5[\"x\"]", SocketPacketType::Event, "/chat", 5, "[\"x\"]"},
        {"31[]", SocketPacketType::Ack, "/", 1, "[]"},
        {"51-[\"x\",{\"_placeholder\":true,\"num\":0}]", SocketPacketType::BinaryEvent, "/", std::nullopt,
         "[\"x\",{\"_placeholder\":true,\"num\":0}]"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        SocketPacket packet;
        ASSERT_EQ(SocketPacket::Parse(test.text, packet), SocketPacketError::None);
        EXPECT_EQ(packet.type, test.type);
        EXPECT_EQ(packet.nsp, test.nsp);
        EXPECT_EQ(packet.ackId, test.ackId);
        EXPECT_EQ(packet.data.dump(), test.data);
        SocketPacket again;
        EXPECT_EQ(SocketPacket::Parse(SocketPacket::Encode(packet), again), SocketPacketError::None)
            << "what is read writes back readably";
        EXPECT_EQ(again.data, packet.data);
    }
}

TEST(SocketPacketTest, RefusesMalformedPacketsWithTheirReason) {
    // Forty arrays inside the outer one make 41 levels. The brackets balance, so the text is valid
    // JSON and its depth is the one reason to refuse it.
    const std::string deep = "2[\"x\"," + std::string(40, '[') + std::string(40, ']') + "]";
    const struct {
        // An owning string, since the namespace row and the deep row are built at run time.
        std::string text;
        // The reason matters as much as the refusal. "3[]" is WrongData for want of an id,
        // "51[...]" lacks the dash after its attachment count, and the sixteen-digit id is
        // BadAckId although it would fit in 64 bits.
        SocketPacketError error;
    } cases[] = {
        {"", SocketPacketError::Empty},
        {"9", SocketPacketError::UnknownType},
        {"x", SocketPacketError::UnknownType},
        {"2", SocketPacketError::WrongData},
        {"2{}", SocketPacketError::WrongData},
        {"2[]", SocketPacketError::WrongData},
        {"2[1,2]", SocketPacketError::WrongData},
        {"2[", SocketPacketError::BadJson},
        {"2[\"a\"]]", SocketPacketError::BadJson},
        {"2[\"\xff\"]", SocketPacketError::BadJson},
        {"0[1]", SocketPacketError::WrongData},
        {"0\"token\"", SocketPacketError::WrongData},
        {"1{}", SocketPacketError::WrongData},
        {"3[]", SocketPacketError::WrongData},
        {"31{}", SocketPacketError::WrongData},
        {"5[\"x\"]", SocketPacketError::BadAttachments},
        {"51[\"x\"]", SocketPacketError::BadAttachments},
        {"21234567890123456[\"x\"]", SocketPacketError::BadAckId},
        {"0/" + std::string(200, 'n') + ",", SocketPacketError::BadNamespace},
        {deep, SocketPacketError::TooDeep},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text.substr(0, 40));
        SocketPacket packet;
        // The second Parse runs only when the check fails, to put the reason in the message.
        EXPECT_EQ(SocketPacket::Parse(test.text, packet), test.error)
            << DescribeSocketPacketError(SocketPacket::Parse(test.text, packet));
    }
}

TEST(SocketPacketTest, WritesTheServersAnswers) {
    const SocketPacket connected{SocketPacketType::Connect, "/", std::nullopt, 0, true, {{"sid", "abc"}}};
    EXPECT_EQ(SocketPacket::Encode(connected), "0{\"sid\":\"abc\"}");
    // A namespace other than "/" is written after the type and closed with a comma; "/" itself is
    // left out, as in the packet above.
    const SocketPacket refused{SocketPacketType::ConnectError,    "/admin", std::nullopt, 0, true,
                               {{"message", "Invalid namespace"}}};
    EXPECT_EQ(SocketPacket::Encode(refused), "4/admin,{\"message\":\"Invalid namespace\"}");
    // The acknowledgement id 7 goes straight after the type digit 2, which gives "27" before the
    // array.
    const SocketPacket event{SocketPacketType::Event, "/", 7, 0, true, nlohmann::json::array({"x", 1})};
    EXPECT_EQ(SocketPacket::Encode(event), "27[\"x\",1]");
}

}  // namespace
}  // namespace server::game
