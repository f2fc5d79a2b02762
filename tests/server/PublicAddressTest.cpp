// Addresses written into answers (the KYC photos) come from the configured public address, by default the
// listen address and port, and never from a header the client chose.
#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

// A 1 x 1 PNG picture.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// One way of starting the server: `flags` are added to the fixed arguments of the test, and `name`
// becomes the last part of the test's name.
struct AddressCase {
    const char* name;
    std::vector<std::string> flags;
    std::string expected;  // the start of every photo address; "$port" is the server's port
};

void PrintTo(const AddressCase& address, std::ostream* out) { *out << address.name; }

class PublicAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PublicAddressTest, PhotoAddressesIgnoreAForgedHostHeader) {
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/server.log");
    // Port 0 asks for a free port, so the real one is known only after Start, through
    // process.Port(); that is why `expected` carries "$port" instead of a number.
    std::vector<std::string> arguments = {"--db", folder.Path() + "/quilla.db", "--http-port", "0", "--dev-pages"};
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    ASSERT_TRUE(process.Start(arguments)) << process.Log();
    const ApiClient client(process.Port());
    const auto account = client.CreateAccount("9000000981");
    const auto submitted = client.Post(
        "/quilla/PhpApi/index.php/Kyc/addKyc",
        {{"userId", account.userId}, {"aadharNo", "123412341234"}, {"aadharFrontImg", kPng}, {"aadharBackImg", kPng}},
        account.token);
    // getKyc below has photo addresses to show only if this submission was taken, so a refusal
    // ends the test here.
    ASSERT_EQ(submitted.json.value("success", 0), 1) << submitted.body;

    // A plain httplib client, because the request has to carry a Host header of its own choosing
    // beside the account's genuine token.
    httplib::Client forger("127.0.0.1", process.Port());
    const httplib::Headers headers = {
        {"Host", "evil.example"}, {"X-Forwarded-Host", "evil.example"}, {"Authorization", "Bearer " + account.token}};
    const auto answer = forger.Post("/quilla/PhpApi/index.php/Kyc/getKyc", headers,
                                    nlohmann::json{{"userId", account.userId}}.dump(), "application/json");
    // The result is empty when no answer arrived, and must be checked before it is dereferenced.
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const auto data = nlohmann::json::parse(answer->body)["data"];
    std::string expected = GetParam().expected;
    if (const auto at = expected.find("$port"); at != std::string::npos)
        expected.replace(at, 5, std::to_string(process.Port()));
    for (const char* photo : {"adharFron_img", "adharBack_img"}) {
        const std::string address = data.value(photo, "");
        // rfind with position 0 matches only at the start. A missing field reads as "" and fails
        // here. For the public address ending in "/ludo/" this also demands a single slash:
        // ".../ludo/quilla/uploads/kyc/".
        EXPECT_EQ(address.rfind(expected + "/quilla/uploads/kyc/", 0), 0u) << address;
        EXPECT_EQ(address.find("evil"), std::string::npos) << address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PublicAddressTest,
    ::testing::Values(AddressCase{"ListenAddressByDefault", {}, "http://127.0.0.1:$port"},
                      AddressCase{"Configured", {"--public-url", "https://ludo.example.in"}, "https://ludo.example.in"},
                      AddressCase{"ConfiguredWithAPathAndASlash",
                                  {"--public-url", "https://example.in:8443/ludo/"},
                                  "https://example.in:8443/ludo"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::testing
