/*
 * Parses the JSON of an Engine.IO open packet into a session id, heartbeat times and payload
 * limit, or into an error.
 */
#include "platform/EngineIoHandshake.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(EngineIoHandshakeTest, ReadsTheSessionAndItsHeartbeat) {
    auto parsed = EngineIoHandshake::Parse(
        R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.handshake->sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(parsed.handshake->pingInterval.count(), 25000);
    // The silence limit is the ping interval plus the timeout: 25000 + 20000 = 45000 ms.
    EXPECT_EQ(parsed.handshake->SilenceLimit().count(), 45000);
    EXPECT_EQ(parsed.handshake->maxPayload, 1000000u);
}

TEST(EngineIoHandshakeTest, RefusesOpenPacketsWithoutAUsableSessionOrHeartbeat) {
    // Each input breaks one requirement: a JSON object, a non-empty string sid, and whole,
    // positive heartbeat numbers of the right type. The last one is a whole number too, but is
    // refused for its size.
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

}  // namespace
}  // namespace platform
