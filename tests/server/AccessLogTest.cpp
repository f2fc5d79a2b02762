// The access log's two formats: today's plain line by default, and with --access-log json one JSON object
// a line that parses whatever the client put in its path, and never carries a body, query, token or
// password.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "tests/server/RawConnection.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// Used as the account's password, and searched for in the log at the end, so it must be a text
// that would not turn up there by chance.
constexpr const char* kSecret = "hunter2-secret";

// The log's JSON lines, parsed (a line that is not JSON fails the test).
std::vector<nlohmann::json> JsonLines(const TestServer& server) {
    // Lines that do not start with a brace are skipped as plain text. One that starts with a brace
    // but does not parse makes the parser throw, which fails the test.
    std::vector<nlohmann::json> lines;
    for (const auto& line : server.LogLines()) {
        if (line.empty() || line.front() != '{') continue;
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// Sends the bytes exactly as given, which allows paths and headers that a normal client would
// encode or reject. It reads until the server closes, so requests should carry "Connection: close"
// or the read lasts up to its five-second limit.
std::string SendRaw(std::uint16_t port, const std::string& request) {
    RawConnection connection(port);
    EXPECT_TRUE(connection.Send(request));
    return connection.ReadUntilClosed(std::chrono::seconds(5)).bytes;
}

TEST(AccessLog, IsOnePlainLinePerRequestByDefault) {
    TestServer server;
    ASSERT_EQ(server.Post("/api/getRoomDetails", nlohmann::json::object()).httpStatus, 200);
    // The pattern is anchored and matched against the whole line, so any extra field, such as a
    // query, would break the match.
    const std::regex plain(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ POST /api/getRoomDetails 200 \d+\.\d\dms$)");
    int matching = 0;
    for (const auto& line : server.LogLines()) matching += std::regex_match(line, plain) ? 1 : 0;
    // Exactly one match shows that the request was logged once; other lines in the log do not
    // disturb the count.
    EXPECT_EQ(matching, 1);
    EXPECT_TRUE(JsonLines(server).empty());
}

TEST(AccessLog, InJsonIsOneObjectALineThatEscapesAHostilePathAndKeepsSecretsOut) {
    TestServer server([](ServerConfig& config) { config.accessLog = net::AccessLogFormat::Json; });
    const TestAccount account = server.CreateAccount("9000000801", kSecret);
    // A path made to break a line or forge a second record, with a byte that is not UTF-8.
    const std::string hostilePath = "/x\"},{\"status\":200,\"path\":\"\\\xff";
    // The query holds a text of its own that is looked for later, and the request id is a plain
    // one that the log should keep.
    const std::string answer = SendRaw(server.Port(), "GET " + hostilePath +
                                                          "?otp=q-secret-query HTTP/1.1\r\nHost: t\r\n"
                                                          "X-Request-Id: proxy-7f3a9c\r\nConnection: close\r\n\r\n");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
    const std::string login = "{\"email\":\"" + account.mobile + "\",\"password\":\"" + kSecret +
                              "\",\"LoginType\":\"custom\",\"deviceId\":\"device-" + account.mobile + "\"}";
    // Puts the token in both the query and the Authorization header and the password in the body,
    // so one request tries three ways for a secret to reach the log. Its request id has spaces and
    // quotes and should be dropped.
    SendRaw(server.Port(), "POST /api/login?token=" + account.token + " HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " +
                               account.token +
                               "\r\nX-Request-Id: has spaces \"and quotes\"\r\nContent-Type: "
                               "application/json\r\nContent-Length: " +
                               std::to_string(login.size()) + "\r\nConnection: close\r\n\r\n" + login);

    // A photo's address is what grants access to it: the log keeps its folder only.
    constexpr const char* kPhotoName = "0123456789abcdef0123456789abcdef";
    // The file does not exist, but a refused request is logged too, and its path must be shortened
    // all the same.
    EXPECT_EQ(server.Get(std::string("/quilla/uploads/kyc/") + kPhotoName + ".png").httpStatus, 404);

    const auto lines = JsonLines(server);
    const nlohmann::json* photo = nullptr;
    const nlohmann::json* hostile = nullptr;
    const nlohmann::json* loggedIn = nullptr;
    for (const auto& line : lines) {
        // Seven fields are always there: time, method, path, peer, status, bytes and durationMs.
        // The request id is the eighth and appears only when it was accepted, so any further field
        // fails here.
        EXPECT_EQ(line.size(), line.contains("requestId") ? 8u : 7u) << line;
        for (const char* key : {"time", "method", "path", "peer"}) EXPECT_TRUE(line.at(key).is_string()) << line;
        EXPECT_TRUE(line.at("status").is_number_integer()) << line;
        EXPECT_TRUE(line.at("bytes").is_number_unsigned()) << line;
        EXPECT_GE(line.at("durationMs").get<double>(), 0) << line;
        EXPECT_TRUE(std::regex_match(line.at("time").get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
            << line;
        // These pointers refer to elements of lines, which is const and so does not move them.
        if (line.at("status") == 404 && line.at("path").get<std::string>().rfind("/x", 0) == 0) hostile = &line;
        if (line.at("path").get<std::string>().rfind("/quilla/uploads/kyc/", 0) == 0) photo = &line;
        // The path is compared without its query, as it should be logged. The last match wins, so
        // this is the raw login above even if an earlier login was logged.
        if (line.at("path") == "/api/login" && line.at("method") == "POST") loggedIn = &line;
    }
    ASSERT_NE(hostile, nullptr);
    // Once parsed, the quotes, braces and backslash are back as ordinary characters of one string,
    // which shows that they were escaped. Only the byte 0xFF has changed, into the three UTF-8
    // bytes EF BF BD.
    EXPECT_EQ(hostile->at("path"), "/x\"},{\"status\":200,\"path\":\"\\\xEF\xBF\xBD") << "U+FFFD for the bad byte";
    EXPECT_EQ(hostile->at("method"), "GET");
    EXPECT_EQ(hostile->at("peer"), "127.0.0.1");
    EXPECT_EQ(hostile->at("requestId"), "proxy-7f3a9c");
    EXPECT_GT(hostile->at("bytes").get<std::size_t>(), 0u);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->at("path"), "/quilla/uploads/kyc/*");
    ASSERT_NE(loggedIn, nullptr);
    EXPECT_EQ(loggedIn->at("status"), 200);
    EXPECT_FALSE(loggedIn->contains("requestId")) << "an id with spaces and quotes is left out";
    // Goes over all the raw lines and not just the parsed ones, so a secret in a line of another
    // form would be found as well.
    for (const auto& line : server.LogLines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(account.token), std::string::npos) << line;
        EXPECT_EQ(line.find("q-secret-query"), std::string::npos) << line;
        EXPECT_EQ(line.find(kPhotoName), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace server::testing
