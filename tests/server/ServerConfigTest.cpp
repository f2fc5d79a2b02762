// The public address, the development pages, the thread count and the operators' settings as the command
// line, the config file and the process's cores give them.
#include <gtest/gtest.h>

#include <sched.h>

#include <fstream>
#include <optional>
#include <thread>

#include "server/app/ServerConfig.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

// A database in `folder`, the config file `file` there when it is not empty, then `flags`.
std::vector<std::string> ArgumentsFor(const TemporaryFolder& folder, const std::string& file,
                                      const std::vector<std::string>& flags) {
    std::vector<std::string> arguments = {"--db", folder.Path() + "/quilla.db"};
    if (!file.empty()) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any reader opens the file.
        std::ofstream(folder.Path() + "/config.json") << file;
        arguments.insert(arguments.end(), {"--config", folder.Path() + "/config.json"});
    }
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    return arguments;
}

// One row of the table below: what goes in (file and flags) and the two settings that must come
// out. Each row must be readable, since the test has no way to expect a refusal.
struct ConfigCase {
    const char* name;
    std::string file;  // the config file's text; none when empty
    std::vector<std::string> flags;
    std::string publicUrl;  // publicUrl as read
    bool devPages;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of a dump of its bytes.
void PrintTo(const ConfigCase& config, std::ostream* out) { *out << config.name; }

// The leading colons are needed: inside server::testing a bare testing would name this namespace,
// not GoogleTest's.
class ServerConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ServerConfigTest, ReadsThePublicAddressAndTheDevelopmentPages) {
    TemporaryFolder folder;
    const std::vector<std::string> arguments = ArgumentsFor(folder, GetParam().file, GetParam().flags);
    const auto outcome = ServerConfigReader::Read(arguments);
    // An assertion rather than an expectation, because the next lines dereference config, which is
    // empty after a refusal.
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

// One row for the thread count, read under a chosen number of cores so that the default does not
// depend on the machine.
struct ThreadsCase {
    const char* name;
    int pinnedCores;  // the reading thread may run on this many of the cores the test may use
    std::string file;
    std::vector<std::string> flags;
    // Zero is taken as the mark for the default, so a row cannot expect a literal count of 0.
    int threads;  // as read; 0: as many as pinnedCores
};

void PrintTo(const ThreadsCase& threads, std::ostream* out) { *out << threads.name; }

// Reads the command line on a thread pinned to the first `cores` cores this process may use; nothing when
// the process has fewer.
std::optional<ConfigOutcome> ReadPinned(int cores, const std::vector<std::string>& arguments) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 means the calling thread. A failed query gives the same empty result as too few cores,
    // so the test is skipped rather than failed.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < cores) return std::nullopt;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    // Core numbers may have gaps, so the loop walks the allowed set instead of taking 0 to cores -
    // 1. With cores 2, 5 and 7 allowed and two wanted, it skips 0 and 1, takes 2, skips 3 and 4,
    // takes 5 and stops.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &pinned);
        ++taken;
    }
    std::optional<ConfigOutcome> outcome;
    // On Linux the affinity belongs to a thread, so a short-lived one is pinned and the test's own
    // thread keeps its cores for the tests that follow. If pinning fails, outcome stays empty.
    std::thread reader([&] {
        if (sched_setaffinity(0, sizeof pinned, &pinned) == 0) outcome = ServerConfigReader::Read(arguments);
    });
    // The lambda writes to outcome by reference, so the thread must have ended before outcome is
    // read or the locals go out of scope.
    reader.join();
    return outcome;
}

class ServerThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ServerThreadsTest, DefaultToTheCoresTheProcessMayRunOn) {
    TemporaryFolder folder;
    const std::vector<std::string> arguments = ArgumentsFor(folder, GetParam().file, GetParam().flags);
    const auto outcome = ReadPinned(GetParam().pinnedCores, arguments);
    if (!outcome) GTEST_SKIP() << "this test needs " << GetParam().pinnedCores << " cores";
    ASSERT_TRUE(outcome->config) << outcome->message;
    // TwoCores has threads 0 and so expects 2, its pinned cores; FlagWins expects its own 5.
    const int expected = GetParam().threads ? GetParam().threads : GetParam().pinnedCores;
    EXPECT_EQ(outcome->config->threads, expected);
}

// The rows with an explicit count ask for more threads than pinned cores, such as 5 on one core,
// which shows that a given count is not cut down to the cores.
INSTANTIATE_TEST_SUITE_P(
    Sources, ServerThreadsTest,
    ::testing::Values(ThreadsCase{"OneCore", 1, "", {}, 0}, ThreadsCase{"TwoCores", 2, "", {}, 0},
                      ThreadsCase{"ThreeCores", 3, "", {}, 0}, ThreadsCase{"FlagWins", 1, "", {"--threads", "5"}, 5},
                      ThreadsCase{"FileWins", 2, R"({"threads": 3})", {}, 3},
                      ThreadsCase{"FlagWinsOverTheFile", 2, R"({"threads": 3})", {"--threads=4"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// One row for the operators' settings. When error is set, the last two fields are not compared and
// merely fill the row.
struct OperatorCase {
    const char* name;
    std::string file;  // the config file's text; none when empty
    std::vector<std::string> flags;
    std::string error;  // a part of the refusal; empty when the settings are taken
    net::AccessLogFormat accessLog;
    std::string metricsToken;
};

void PrintTo(const OperatorCase& config, std::ostream* out) { *out << config.name; }

class OperatorSettingsTest : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorSettingsTest, ReadTheAccessLogFormatAndTheMetricsTokenFromTheFileOnly) {
    TemporaryFolder folder;
    const std::vector<std::string> arguments = ArgumentsFor(folder, GetParam().file, GetParam().flags);
    const auto outcome = ServerConfigReader::Read(arguments);
    if (!GetParam().error.empty()) {
        EXPECT_FALSE(outcome.config);
        // Only a part of the message is looked for, so the wording around it may change without
        // breaking a row.
        EXPECT_NE(outcome.message.find(GetParam().error), std::string::npos) << outcome.message;
        return;
    }
    ASSERT_TRUE(outcome.config) << outcome.message;
    EXPECT_EQ(outcome.config->accessLog, GetParam().accessLog);
    EXPECT_EQ(outcome.config->metricsToken, GetParam().metricsToken);
}

constexpr auto kPlain = net::AccessLogFormat::Plain;
constexpr auto kJson = net::AccessLogFormat::Json;

// ShortToken has 15 characters, one below the lower bound of 16. TokenWithASpace has 17, so its
// length passes and only the space can cause the refusal. TokenNotText gives a JSON number long
// enough to pass as a token if it were text, so the type alone must refuse it. The token given as
// a flag is refused as unknown, which keeps the config file its only source.
INSTANTIATE_TEST_SUITE_P(
    Sources, OperatorSettingsTest,
    ::testing::Values(
        OperatorCase{"Defaults", "", {}, "", kPlain, ""},
        OperatorCase{"JsonFlag", "", {"--access-log", "json"}, "", kJson, ""},
        OperatorCase{"PlainFlagOverTheFile", R"({"accessLog": "json"})", {"--access-log=plain"}, "", kPlain, ""},
        OperatorCase{"UnknownFormat", "", {"--access-log", "xml"}, "--access-log is plain or json", kPlain, ""},
        OperatorCase{"TokenFromTheFile",
                     R"({"metricsToken": "0123456789abcdef-token"})",
                     {},
                     "",
                     kPlain,
                     "0123456789abcdef-token"},
        OperatorCase{
            "TokenOnTheCommandLine", "", {"--metrics-token", "0123456789abcdef-token"}, "unknown flag", kPlain, ""},
        OperatorCase{"ShortToken", R"({"metricsToken": "0123456789abcde"})", {}, "16 to 256", kPlain, ""},
        OperatorCase{"TokenWithASpace", R"({"metricsToken": "0123456789 abcdef"})", {}, "visible ASCII", kPlain, ""},
        OperatorCase{"TokenNotText", R"({"metricsToken": 1234567890123456789})", {}, "needs a text", kPlain, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps build on one config: an IPv6 listen address gains brackets so that its colons stay
// apart from the port's, and once publicUrl is set it is returned as it is, without the port.
TEST(ServerConfigTest, ThePublicAddressDefaultsToTheListenAddressAndPort) {
    ServerConfig config;
    EXPECT_EQ(config.PublicUrl(41000), "http://127.0.0.1:41000");
    config.listen = "::1";
    EXPECT_EQ(config.PublicUrl(41000), "http://[::1]:41000");
    config.publicUrl = "https://ludo.example.in";
    EXPECT_EQ(config.PublicUrl(41000), "https://ludo.example.in");
}

// A node of a cluster: its Redis, its name and its lease, from flags or the config file; a name the bus's
// messages could not carry is refused.
TEST(ServerConfigTest, ReadsWhereTheNodesOfAClusterMeet) {
    struct Case {
        std::vector<std::string> flags;
        std::string redis;
        std::string nodeId;
        // The expected lease, 5000 when no flag sets it; refused rows hold 0, which is never
        // compared.
        int leaseMs;
        std::string error;
    };
    // The refused names each break one rule: "node 1" has a space and "a|b" a bar. A lease of 100
    // lies below the lower bound of 200, while 1500 is inside the range.
    const Case cases[] = {
        {{}, "", "", 5000, ""},
        {{"--redis", "127.0.0.1:6379", "--node-id", "node-1"}, "127.0.0.1:6379", "node-1", 5000, ""},
        {{"--redis=/tmp/redis.sock", "--node-id=a", "--lease", "1500"}, "/tmp/redis.sock", "a", 1500, ""},
        {{"--redis", ""}, "", "", 0, "--redis needs HOST:PORT or the path of a socket"},
        {{"--node-id", "node 1"}, "", "", 0, "--node-id needs a name of at most 64 characters without spaces"},
        {{"--node-id", "a|b"}, "", "", 0, "--node-id needs a name of at most 64 characters without spaces"},
        {{"--lease", "100"}, "", "", 0, "--lease needs a whole number from 200 to 600000"},
    };
    for (const auto& [flags, redis, nodeId, leaseMs, error] : cases) {
        // The flags go in without --db, so these rows also show that reading succeeds when no
        // database is named.
        const auto outcome = ServerConfigReader::Read(flags);
        const std::string described = flags.empty() ? "(no flags)" : flags.front();
        if (!error.empty()) {
            EXPECT_FALSE(outcome.config) << described;
            // The whole message is compared here, not just a part, so any change to its wording
            // must be made in the table too.
            EXPECT_EQ(outcome.message, error) << described;
            continue;
        }
        ASSERT_TRUE(outcome.config) << described << ": " << outcome.message;
        EXPECT_EQ(outcome.config->redis, redis) << described;
        EXPECT_EQ(outcome.config->nodeId, nodeId) << described;
        EXPECT_EQ(outcome.config->game.leaseMs, leaseMs) << described;
    }
    // The file's keys are redis, nodeId and lease, where the flag is spelled --node-id; lease ends
    // up in game.leaseMs just as the flag does.
    server::testing::TemporaryFolder folder;
    std::ofstream(folder.Path() + "/config.json") << R"({"redis": "127.0.0.1:7000", "nodeId": "east", "lease": 900})";
    const auto fromFile = ServerConfigReader::Read({"--config", folder.Path() + "/config.json"});
    ASSERT_TRUE(fromFile.config) << fromFile.message;
    EXPECT_EQ(fromFile.config->redis, "127.0.0.1:7000");
    EXPECT_EQ(fromFile.config->nodeId, "east");
    EXPECT_EQ(fromFile.config->game.leaseMs, 900);
}

}  // namespace
}  // namespace server::testing
