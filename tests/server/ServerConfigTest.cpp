// The public address and the development pages as the command line and the config file give them.
#include <gtest/gtest.h>

#include <fstream>

#include "server/app/ServerConfig.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

struct ConfigCase {
    const char* name;
    std::string file;  // the config file's text; none when empty
    std::vector<std::string> flags;
    std::string publicUrl;  // publicUrl as read
    bool devPages;
};

void PrintTo(const ConfigCase& config, std::ostream* out) { *out << config.name; }

class ServerConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ServerConfigTest, ReadsThePublicAddressAndTheDevelopmentPages) {
    TemporaryFolder folder;
    std::vector<std::string> arguments = {"--db", folder.Path() + "/quilla.db"};
    if (!GetParam().file.empty()) {
        std::ofstream(folder.Path() + "/config.json") << GetParam().file;
        arguments.insert(arguments.end(), {"--config", folder.Path() + "/config.json"});
    }
    arguments.insert(arguments.end(), GetParam().flags.begin(), GetParam().flags.end());
    const auto outcome = ServerConfigReader::Read(arguments);
    ASSERT_TRUE(outcome.config) << outcome.message;
    EXPECT_EQ(outcome.config->publicUrl, GetParam().publicUrl);
    EXPECT_EQ(outcome.config->devPages, GetParam().devPages);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ServerConfigTest,
    ::testing::Values(
        ConfigCase{"Defaults", "", {}, "", false}, ConfigCase{"DevPagesFlag", "", {"--dev-pages"}, "", true},
        ConfigCase{"DevPagesFlagBeforeAnother", "", {"--dev-pages", "--threads", "2"}, "", true},
        ConfigCase{"PublicUrlFlag", "", {"--public-url", "https://ludo.example.in"}, "https://ludo.example.in", false},
        ConfigCase{
            "TrailingSlashesDropped", "", {"--public-url=http://10.0.0.5:3010//"}, "http://10.0.0.5:3010", false},
        ConfigCase{"FromTheFile",
                   R"({"publicUrl": "https://ludo.example.in/api/", "devPages": true})",
                   {},
                   "https://ludo.example.in/api",
                   true},
        ConfigCase{"FlagsWinOverTheFile",
                   R"({"publicUrl": "https://old.example.in", "devPages": true})",
                   {"--public-url", "https://new.example.in", "--dev-pages=false"},
                   "https://new.example.in",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerConfigTest, ThePublicAddressDefaultsToTheListenAddressAndPort) {
    ServerConfig config;
    EXPECT_EQ(config.PublicUrl(41000), "http://127.0.0.1:41000");
    config.listen = "::1";
    EXPECT_EQ(config.PublicUrl(41000), "http://[::1]:41000");
    config.publicUrl = "https://ludo.example.in";
    EXPECT_EQ(config.PublicUrl(41000), "https://ludo.example.in");
}

}  // namespace
}  // namespace server::testing
