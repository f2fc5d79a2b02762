// The long-polling body: the Engine.IO packets of one request or answer, split and joined on the record
// separator.
#include <gtest/gtest.h>

#include "server/game/PollingPayload.h"

namespace server::game {
namespace {

TEST(PollingPayloadTest, SplitsAndJoinsOnTheRecordSeparator) {
    using Records = std::vector<std::string_view>;
    EXPECT_EQ(PollingPayload::Split("4a\x1e"
                                    "4b\x1e"
                                    "2"),
              (Records{"4a", "4b", "2"}));
    EXPECT_EQ(PollingPayload::Split("4a"), (Records{"4a"}));
    EXPECT_EQ(PollingPayload::Split(""), (Records{""}));
    EXPECT_EQ(PollingPayload::Split("\x1e"), (Records{"", ""}));
    EXPECT_EQ(PollingPayload::Join({MakePacket("2"), MakePacket("42[\"x\"]")}),
              "2\x1e"
              "42[\"x\"]");
    EXPECT_EQ(PollingPayload::Join({}), "");
}

}  // namespace
}  // namespace server::game
