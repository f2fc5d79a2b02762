// The development pages read every OTP and sign in as any social account, so they answer only when the
// program is started with --dev-pages, and the log says so when they are on.
#include <gtest/gtest.h>

#include <functional>

#include "server/auth/DevOtpOutbox.h"
#include "server/cluster/InProcessBus.h"
#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

constexpr const char* kOnLine = "development pages are on";

struct DevPagesCase {
    const char* name;
    std::vector<std::string> flags;
    bool isOn;
};

void PrintTo(const DevPagesCase& pages, std::ostream* out) { *out << pages.name; }

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class DevPagesTest : public ::testing::TestWithParam<DevPagesCase> {};

TEST_P(DevPagesTest, AnswerOnlyWhenAskedForAndTheLogSaysSo) {
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/server.log");
    std::vector<std::string> arguments = {"--db", folder.Path() + "/quilla.db", "--http-port", "0"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    ASSERT_TRUE(process.Start(arguments)) << process.Log();
    const ApiClient client(process.Port());
    ASSERT_EQ(client.Post("/api/signUp", ApiClient::RegistrationBody("9000000991", "secret12")).httpStatus, 200);

    const auto otp = client.Get("/dev/otp?mobile=9000000991");
    const auto identity = client.Get("/dev/identity?name=Asha");
    if (GetParam().isOn) {
        EXPECT_EQ(otp.httpStatus, 200) << otp.body;
        EXPECT_EQ(otp.json["result"].value("otp", "").size(), 6u) << otp.body;
        EXPECT_EQ(identity.httpStatus, 200) << identity.body;
        EXPECT_FALSE(identity.json["result"].value("assertion", "").empty()) << identity.body;
    } else {
        EXPECT_EQ(otp.httpStatus, 404) << otp.body;
        EXPECT_EQ(identity.httpStatus, 404) << identity.body;
        EXPECT_EQ(otp.body.find("result"), std::string::npos) << otp.body;
    }
    const std::string log = process.LogUpToNow();
    EXPECT_EQ(Count(log, kOnLine), GetParam().isOn ? 1u : 0u) << log;
    // The sign-up's line points at the page only where there is one.
    EXPECT_EQ(Count(log, "waiting at GET /dev/otp"), GetParam().isOn ? 1u : 0u) << log;
    EXPECT_EQ(Count(log, "nobody can read it"), GetParam().isOn ? 0u : 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(Flags, DevPagesTest,
                         ::testing::Values(DevPagesCase{"Default", {}, false},
                                           DevPagesCase{"Asked", {"--dev-pages"}, true},
                                           DevPagesCase{"AskedAsTrue", {"--dev-pages=true"}, true},
                                           DevPagesCase{"SwitchedOff", {"--dev-pages=false"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The outboxes of two nodes on one bus: a code sent by either is read through the other, the latest first;
// a node whose bus is away still shows its own, and with the pages off nothing leaves the node.
TEST(DevOutboxOfACluster, ShowsOnEveryNodeTheCodeAnyNodeSent) {
    net::ServerLog log([](std::string_view) {});
    const auto inlinePoster = [](std::function<void()> work) { work(); };
    auto space = cluster::InProcessBus::NewSpace();
    cluster::InProcessBus firstBus(space, inlinePoster);
    cluster::InProcessBus secondBus(space, inlinePoster);
    cluster::InProcessBus closedBus(space, inlinePoster);
    for (auto* bus : {&firstBus, &secondBus, &closedBus}) bus->Start();
    auth::DevOtpOutbox first(log, true, &firstBus);
    auth::DevOtpOutbox second(log, true, &secondBus);
    auth::DevOtpOutbox closed(log, false, &closedBus);
    const auto secret = [](const auth::DevOtpOutbox& outbox, const std::string& mobile) {
        const auto message = outbox.Latest(mobile);
        return message ? message->secret : "none";
    };

    first.Send("9000000992", auth::OtpMessageKind::Otp, "123456");
    EXPECT_EQ(secret(second, "9000000992"), "123456");
    second.Send("9000000992", auth::OtpMessageKind::TemporaryPassword, "tmp-pass-1");
    const auto latest = first.Latest("9000000992");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->kind, auth::OtpMessageKind::TemporaryPassword);
    EXPECT_EQ(latest->secret, "tmp-pass-1");

    closed.Send("9000000993", auth::OtpMessageKind::Otp, "654321");
    EXPECT_EQ(secret(first, "9000000993"), "none") << "a node without the pages shared its code";

    firstBus.Stop();
    first.Send("9000000994", auth::OtpMessageKind::Otp, "111111");
    EXPECT_EQ(secret(first, "9000000994"), "111111");
}

}  // namespace
}  // namespace server::testing
