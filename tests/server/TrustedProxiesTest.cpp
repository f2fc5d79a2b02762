// Who sent a request when proxies stand in front: the X-Forwarded-For of a trusted proxy names the client,
// for the limits per address and the access log; anyone else's header changes nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <set>

#include "server/app/ServerConfig.h"
#include "server/net/TrustedProxies.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Each row gives the trusted addresses, the connection's peer, the headers and the client
// expected. The rule: a trusted peer's last hop names the client, and in every other case the peer
// itself does.
TEST(TrustedProxiesTest, OnlyTheHopATrustedPeerAddedNamesTheClient) {
    const struct {
        const char* name;
        std::vector<std::string> trusted;
        std::string peer;
        Headers headers;
        std::string client;
    } cases[] = {
        {"no proxy configured", {}, "127.0.0.1", {{"x-forwarded-for", "198.51.100.7"}}, "127.0.0.1"},
        {"trusted proxy", {"127.0.0.1"}, "127.0.0.1", {{"x-forwarded-for", "198.51.100.7"}}, "198.51.100.7"},
        {"trusted proxy, no header", {"127.0.0.1"}, "127.0.0.1", {{"x-real-ip", "198.51.100.7"}}, "127.0.0.1"},
        {"untrusted peer with a forged header",
         {"10.0.0.5"},
         "192.0.2.9",
         {{"x-forwarded-for", "198.51.100.7"}},
         "192.0.2.9"},
        {"hops the client wrote before the proxy's",
         {"10.0.0.5"},
         "10.0.0.5",
         {{"x-forwarded-for", "203.0.113.1, 10.0.0.9,198.51.100.7"}},
         "198.51.100.7"},
        {"the client's own header, then the proxy's",
         {"10.0.0.5"},
         "10.0.0.5",
         {{"x-forwarded-for", "203.0.113.1"}, {"x-request-id", "a"}, {"x-forwarded-for", "198.51.100.7"}},
         "198.51.100.7"},
        {"IPv6 proxy and client", {"::1"}, "::1", {{"x-forwarded-for", "2001:DB8::7"}}, "2001:db8::7"},
        {"IPv4 peer seen as IPv6",
         {"127.0.0.1"},
         "::ffff:127.0.0.1",
         {{"x-forwarded-for", "198.51.100.7"}},
         "198.51.100.7"},
        {"hop with a port", {"127.0.0.1"}, "127.0.0.1", {{"x-forwarded-for", "198.51.100.7:4711"}}, "198.51.100.7"},
        {"IPv6 hop with a port",
         {"127.0.0.1"},
         "127.0.0.1",
         {{"x-forwarded-for", "[2001:db8::7]:4711"}},
         "2001:db8::7"},
        {"last hop not an address",
         {"127.0.0.1"},
         "127.0.0.1",
         {{"x-forwarded-for", "198.51.100.7, unknown"}},
         "127.0.0.1"},
        {"empty last hop", {"127.0.0.1"}, "127.0.0.1", {{"x-forwarded-for", "198.51.100.7,"}}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        const auto proxies = net::TrustedProxies::Parse(c.trusted);
        // Stops at a list that does not parse, since the next line dereferences the result; the
        // row's name tells which one it was.
        ASSERT_TRUE(proxies) << c.name;
        // The result is compared as text, so its form matters too: a port is cut off, and
        // 2001:DB8::7 comes out in lower case. A last hop that is empty or no address falls back
        // to the peer, not to an earlier hop.
        EXPECT_EQ(proxies->ClientOf(c.peer, c.headers), c.client) << c.name;
    }
}

// Only plain addresses are taken. A host name, a range, a port, a leading space or a number makes
// the whole configuration fail, so a mistyped proxy is noticed at start and not silently left out.
// An empty list is valid.
TEST(TrustedProxiesTest, TheConfigFileNamesThemAsAListOfAddresses) {
    const struct {
        std::string file;
        bool isTaken;
    } cases[] = {
        {R"({"trustedProxies": ["127.0.0.1", "::1", "10.0.0.5"]})", true},
        {R"({"trustedProxies": []})", true},
        {R"({"trustedProxies": "127.0.0.1"})", false},
        {R"({"trustedProxies": ["localhost"]})", false},
        {R"({"trustedProxies": ["10.0.0.0/8"]})", false},
        {R"({"trustedProxies": ["127.0.0.1:8080"]})", false},
        {R"({"trustedProxies": [" 127.0.0.1"]})", false},
        {R"({"trustedProxies": [7]})", false},
    };
    for (const auto& [file, isTaken] : cases) {
        // A new folder for each row, so no row can read the configuration of the one before.
        TemporaryFolder folder;
        std::ofstream(folder.Path() + "/config.json") << file;
        const auto outcome = ServerConfigReader::Read(
            {"--db", folder.Path() + "/quilla.db", "--config", folder.Path() + "/config.json"});
        EXPECT_EQ(outcome.config.has_value(), isTaken) << file << ": " << outcome.message;
        // The message is checked as well, so that a file refused for some other reason does not
        // pass as a refused proxy list.
        if (!isTaken) {
            EXPECT_NE(outcome.message.find("trustedProxies needs a list of IP addresses"), std::string::npos);
        }
    }
    EXPECT_FALSE(ServerConfigReader::Read({"--trusted-proxies", "127.0.0.1"}).config) << "the file only";
}

// A guesser behind the proxy (which is this test's loopback peer) exhausts his address's tries; another
// player behind the same proxy still logs in, and the access log names each by his own address.
TEST(TrustedProxiesTest, PlayersBehindATrustedProxyAreLimitedEachByHisOwnAddress) {
    // Two wrong passwords from one address are allowed before the delay sets in. The access log is
    // in JSON so that the peer of each request can be read back below.
    TestServer server([](ServerConfig& config) {
        config.accounts.addressDelayAfter = 2;
        config.accessLog = net::AccessLogFormat::Json;
        config.trustedProxies = *net::TrustedProxies::Parse({"127.0.0.1"});
    });
    const TestAccount player = server.CreateAccount("9000001201");
    // Taken after the account is made, so the requests that made it are not among the lines
    // examined.
    const std::size_t linesBefore = server.LogLines().size();
    const auto login = [&](const std::string& forwardedFor, const std::string& password) {
        httplib::Client client("127.0.0.1", server.Port());
        const nlohmann::json body{{"email", player.mobile},
                                  {"password", password},
                                  {"LoginType", "custom"},
                                  {"deviceId", "device-" + player.mobile}};
        // The guesser writes a header of his own; the proxy adds the address it saw after it.
        const httplib::Headers headers{{"X-Forwarded-For", "203.0.113.99"}, {"X-Forwarded-For", forwardedFor}};
        const auto answer = client.Post("/api/login", headers, body.dump(), "application/json");
        // A failed connection gives "no answer", which matches none of the expected messages and
        // so fails the comparison instead of crashing on a null answer.
        return answer ? nlohmann::json::parse(answer->body).value("message", "") : "no answer";
    };
    EXPECT_EQ(login("198.51.100.7", "guess-1"), "Incorrect email or password");
    EXPECT_EQ(login("198.51.100.7", "guess-2"), "Incorrect email or password");
    // The password is right this time, yet the answer is the delay: the address has used up its
    // two tries, and a correct guess must not show through.
    EXPECT_EQ(login("198.51.100.7", player.password),
              "Too many wrong passwords from your network, please try again in 1 second");
    EXPECT_EQ(login("198.51.100.8", player.password), "Login successfully");

    std::set<std::string> peers;
    const auto lines = server.LogLines();
    for (std::size_t index = linesBefore; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        // The log also holds lines that are not JSON records, and parsing one of those would
        // throw.
        if (line.empty() || line.front() != '{') continue;
        const auto record = nlohmann::json::parse(line);
        if (record.at("path") == "/api/login") peers.insert(record.at("peer").get<std::string>());
    }
    EXPECT_EQ(peers, (std::set<std::string>{"198.51.100.7", "198.51.100.8"}));
}

// Without the setting the header is anyone's to write: a guesser who changes it at every try is still
// counted by his connection's address.
TEST(TrustedProxiesTest, AServerTrustingNoProxyCountsTheConnectionsAddressWhateverTheHeaderSays) {
    // The same limit of two tries as in the test before, but trustedProxies keeps its default, so
    // the address in the header must have no effect.
    TestServer server([](ServerConfig& config) { config.accounts.addressDelayAfter = 2; });
    const TestAccount player = server.CreateAccount("9000001202");
    // Sends one forwarded address, a different one at each call, as a guesser would who wants each
    // try to look like a new client.
    const auto login = [&](const std::string& forwardedFor, const std::string& password) {
        httplib::Client client("127.0.0.1", server.Port());
        const nlohmann::json body{{"email", player.mobile},
                                  {"password", password},
                                  {"LoginType", "custom"},
                                  {"deviceId", "device-" + player.mobile}};
        const auto answer =
            client.Post("/api/login", {{"X-Forwarded-For", forwardedFor}}, body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body).value("message", "") : "no answer";
    };
    EXPECT_EQ(login("198.51.100.1", "guess-1"), "Incorrect email or password");
    EXPECT_EQ(login("198.51.100.2", "guess-2"), "Incorrect email or password");
    EXPECT_EQ(login("198.51.100.3", player.password),
              "Too many wrong passwords from your network, please try again in 1 second");
}

}  // namespace
}  // namespace server::testing
