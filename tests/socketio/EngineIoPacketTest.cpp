// The Engine.IO packet codec: what every packet type reads as and writes back to, binary messages in text
// form, and the text that is no packet at all.
#include <gtest/gtest.h>

#include "socketio/EngineIoPacket.h"

namespace socketio {
namespace {

// The first character is the type and the rest is left untouched. In 42["a"] the 4 means a
// message, and 2["a"] stays as data for the Socket.IO codec, which reads the 2 as its own type.
TEST(EngineIoPacketTest, ReadsTheTypeDigitAndKeepsTheRestAndWritesItBack) {
    const struct {
        const char* text;
        EngineIoPacketType type;
        const char* data;
    } cases[] = {
        {"0{\"sid\":\"a\"}", EngineIoPacketType::Open, "{\"sid\":\"a\"}"},
        {"1", EngineIoPacketType::Close, ""},
        {"2", EngineIoPacketType::Ping, ""},
        {"2probe", EngineIoPacketType::Ping, "probe"},
        {"3", EngineIoPacketType::Pong, ""},
        {"3probe", EngineIoPacketType::Pong, "probe"},
        {"42[\"a\"]", EngineIoPacketType::Message, "2[\"a\"]"},
        {"5", EngineIoPacketType::Upgrade, ""},
        {"6", EngineIoPacketType::Noop, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const auto packet = EngineIoPacket::Decode(test.text);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, test.type);
        EXPECT_EQ(packet->data, test.data);
        EXPECT_FALSE(packet->isBinary);
        EXPECT_EQ(EngineIoPacket::Encode(test.type, test.data), test.text);
    }
}

// The letter b stands in place of a type digit and implies a message. The data stays base64 text,
// so decoding it is left to the caller.
TEST(EngineIoPacketTest, ABinaryMessageInTextFormKeepsItsBase64) {
    const auto packet = EngineIoPacket::Decode("bAQID");
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, EngineIoPacketType::Message);
    EXPECT_EQ(packet->data, "AQID");
    EXPECT_TRUE(packet->isBinary);
}

// The last known type is 6, so 7 is the first one refused. The digit must be the very first
// character: " 4" shows that leading spaces are not skipped.
TEST(EngineIoPacketTest, RefusesEmptyTextAndUnknownTypes) {
    for (const char* text : {"", "7", "9", "x2", "x4", "-1", " 4"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EngineIoPacket::Decode(text).has_value());
    }
}

}  // namespace
}  // namespace socketio
