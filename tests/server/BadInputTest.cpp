// Malformed, mistyped, missing, over-long and oversized input gets a clear JSON error and stores nothing;
// SQL in any text is kept as text.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// One request and the refusal it should get. messagePart needs to occur somewhere in the answer's
// message, and body is not used when the method is GET.
struct BadRequest {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    int expectedStatus;
    const char* messagePart;
};

void PrintTo(const BadRequest& request, std::ostream* out) { *out << request.name; }

// Starts from a valid registration and changes one member, so that the error can be traced to that
// member. A null value removes the member; any other value replaces it.
std::string SignUpWith(const std::string& member, const nlohmann::json& value) {
    auto body = ApiClient::RegistrationBody("9000000501", "secret12");
    if (value.is_null()) {
        body.erase(member);
    } else {
        body[member] = value;
    }
    return body.dump();
}

// WrongType sends the mobile number as a JSON number instead of a text. BodyOver10MiB is
// 10,485,761 bytes, one more than 10 MiB. ControlCharacters is the one case with HTTP 200: the
// request is well formed, and the refusal is carried by the status member and the message.
const BadRequest kBadRequests[] = {
    {"MalformedJson", "POST", "/api/signUp", R"({"userName": "Asha",)", 400, "not valid JSON"},
    {"NotAnObject", "POST", "/api/signUp", "[1, 2, 3]", 400, "must be a JSON object"},
    {"WrongType", "POST", "/api/signUp", SignUpWith("mobile", 9000000501), 400, "\"mobile\" must be a text"},
    {"MissingMember", "POST", "/api/signUp", SignUpWith("password", nullptr), 400, "\"password\" is missing"},
    {"OverLongText", "POST", "/api/signUp", SignUpWith("userName", std::string(300, 'a')), 400, "longer than 255"},
    {"ControlCharacters", "POST", "/api/signUp", SignUpWith("userName", "As\u0001ha"), 200, "Please enter user name"},
    {"BodyOver10MiB", "POST", "/api/signUp", std::string(10 * 1024 * 1024 + 1, ' '), 413, "too large"},
    {"UnknownPath", "POST", "/api/signUpNow", "{}", 404, "Not found"},
    {"WrongMethod", "GET", "/api/signUp", "", 405, "Method not allowed"},
    {"EmptyBodyForABodyRequest", "POST", "/api/signUp", "", 400, "not valid JSON"},
};

class BadInputTest : public ::testing::TestWithParam<BadRequest> {
protected:
    // The server may close while an oversized body is still being sent; that must not kill the test.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    // Gives -1 when the query yields no row, so such a failure cannot pass for the expected count
    // of 0.
    std::int64_t AccountCount() {
        auto connection = server_.Pool().Acquire();
        auto query = connection->Prepare("SELECT COUNT(*) FROM accounts");
        return query.Step() ? query.Int(0) : -1;
    }

    TestServer server_;
};

// Each case runs against the fixture's own server, so the final count of accounts reflects this
// one request.
TEST_P(BadInputTest, AnswersAClearJsonErrorAndStoresNothing) {
    const BadRequest& request = GetParam();
    // PostText is used because several bodies are deliberately not valid JSON and must reach the
    // server byte for byte.
    const auto answer =
        std::string(request.method) == "GET" ? server_.Get(request.path) : server_.PostText(request.path, request.body);
    EXPECT_EQ(answer.httpStatus, request.expectedStatus) << answer.body;
    ASSERT_TRUE(answer.json.is_object()) << answer.body;
    // The default is true, so an answer that lacks the status member fails here as well.
    EXPECT_EQ(answer.json.value("status", true), false);
    EXPECT_NE(answer.json.value("message", "").find(request.messagePart), std::string::npos) << answer.body;
    EXPECT_EQ(AccountCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, BadInputTest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

class SqlTextTest : public ::testing::TestWithParam<const char*> {};

// Puts one text into the user name, device id, support report and bank details, then reads it back
// through login, getKyc and the table itself. Any escaping, cutting or running of the text along
// the way would change what comes back.
TEST_P(SqlTextTest, IsStoredVerbatimAndNeverRun) {
    TestServer server;
    const std::string text = GetParam();
    auto body = ApiClient::RegistrationBody("9000000511", "secret12");
    body["userName"] = text;
    // The login below has to send this same text as its device id, so the text also passes through
    // a later request and not just through the registration.
    body["deviceId"] = text;
    ASSERT_EQ(server.Post("/api/signUp", body).json.value("success", 0), 1);
    ASSERT_EQ(server.Post("/api/OtpVerify", {{"mobile", "9000000511"}, {"otp", server.LatestOtp("9000000511")}})
                  .json.value("success", 0),
              1);
    const auto login = server.Post(
        "/api/login", {{"email", "9000000511"}, {"password", "secret12"}, {"LoginType", "custom"}, {"deviceId", text}});
    ASSERT_EQ(login.json.value("status", false), true) << login.body;
    EXPECT_EQ(login.json["result"]["userName"], text);
    const std::string token = login.json["result"]["token"];
    const std::string userId = login.json["result"]["userId"];

    const auto report = server.Post("/api/support", {{"userId", userId}, {"title", text}, {"message", text}}, token);
    // A stored support report is answered with success 2, unlike the other requests in this test,
    // which answer 1.
    EXPECT_EQ(report.json.value("success", 0), 2);
    // The suffixes make the holder and city differ from the bank name, so a mix-up of the bank
    // name and holder columns would show in the checks below.
    const auto bank = server.Post("/quilla/PhpApi/index.php/Kyc/addKyc",
                                  {{"userId", userId},
                                   {"mobile", "9000000511"},
                                   {"aadharNo", ""},
                                   {"panNo", ""},
                                   {"accno", "123456789"},
                                   {"accHolderName", text + " holder"},
                                   {"ifsc", "SBIN0001234"},
                                   {"bankName", text},
                                   {"bankCity", text + " city"}},
                                  token);
    EXPECT_EQ(bank.json.value("success", 0), 1) << bank.body;
    const auto kyc = server.Post("/quilla/PhpApi/index.php/Kyc/getKyc", {{"userId", userId}}, token);
    EXPECT_EQ(kyc.json["data"]["bank_name"], text);
    EXPECT_EQ(kyc.json["data"]["acc_holderName"], text + " holder");

    // Reads the row directly from the database, because this test does not read the report back
    // through the API.
    auto connection = server.Pool().Acquire();
    auto reports = connection->Prepare("SELECT message FROM support_reports");
    ASSERT_TRUE(reports.Step());
    EXPECT_EQ(reports.Text(0), text);
}

// The texts try to end a single-quoted or a double-quoted literal, to make a condition true and to
// comment out the rest of a statement. The last one also carries the LIKE wildcards and a
// backslash, which wrong escaping would alter.
INSTANTIATE_TEST_SUITE_P(Injections, SqlTextTest,
                         ::testing::Values("Robert'); DROP TABLE accounts;--", "x' OR '1'='1",
                                           "\"; DELETE FROM ledger; --",
                                           "%_\\' UNION SELECT password_hash FROM accounts --"));

}  // namespace
}  // namespace server::testing
