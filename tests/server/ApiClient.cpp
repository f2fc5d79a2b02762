/*
 * Sends HTTP requests to a server on the loopback address and turns each reply into a plain value
 * that tests can inspect. Post, PostText and Get share one conversion, so a failed connection or a
 * body that is not JSON shows up in the returned value and not as an exception. CreateAccount
 * builds on them: it signs up, fetches the OTP, confirms it and logs in, in that order. The client
 * keeps nothing but the port between calls. Two free functions read a field from an HTML form and
 * run an operator command straight on a database.
 */
#include "tests/server/ApiClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sstream>

#include "server/admin/AdminCommand.h"

namespace server::testing {

namespace {

// Without a reply the status stays 0 and the JSON stays null. A reply that is not JSON keeps its
// status and body, and its JSON is the discarded value.
ApiAnswer ToAnswer(const httplib::Result& result) {
    ApiAnswer answer;
    if (!result) return answer;
    answer.httpStatus = result->status;
    answer.body = result->body;
    // The last argument turns parse exceptions off, so callers can test is_object() on whatever
    // comes back.
    answer.json = nlohmann::json::parse(answer.body, nullptr, false);
    return answer;
}

// An empty string means the header is left out altogether, not sent with an empty value.
httplib::Headers Headers(const std::string& token, const std::string& idempotencyKey) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!idempotencyKey.empty()) headers.emplace("Idempotency-Key", idempotencyKey);
    return headers;
}

}  // namespace

ApiAnswer ApiClient::Post(const std::string& path, const nlohmann::json& body, const std::string& token,
                          const std::string& idempotencyKey) const {
    // Each call makes its own client, so no connection is carried over from one request to the
    // next.
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    return ToAnswer(client.Post(path, Headers(token, idempotencyKey), body.dump(), "application/json"));
}

// Sends the body exactly as given, which lets a test post broken JSON or a form; Post would encode
// the same string as a JSON text.
ApiAnswer ApiClient::PostText(const std::string& path, const std::string& body, const std::string& token,
                              const std::string& contentType) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    return ToAnswer(client.Post(path, Headers(token, ""), body, contentType));
}

ApiAnswer ApiClient::Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port_);
    return ToAnswer(client.Get(path));
}

// The email and device id are derived from the mobile number, so accounts with different numbers
// do not share them. CreateAccount logs in with the same "device-" value.
nlohmann::json ApiClient::RegistrationBody(const std::string& mobile, const std::string& password) {
    return {{"userName", "Asha"},
            {"email", "user" + mobile + "@example.com"},
            {"mobile", mobile},
            {"referalCode", ""},
            {"country_name", "India"},
            {"password", password},
            {"socialId", ""},
            {"registrationType", "custom"},
            {"deviceId", "device-" + mobile},
            {"deviceName", "Test phone"},
            {"deviceOs", "Android 13"},
            {"deviceRam", "4096"},
            {"deviceModel", "Test phone"},
            {"deviceProcessor", "arm64"}};
}

std::string ApiClient::LatestOtp(const std::string& mobile) const {
    const auto answer = Get("/dev/otp?mobile=" + mobile);
    if (answer.httpStatus != 200 || !answer.json.is_object()) return "";
    return answer.json["result"].value("otp", "");
}

// Failed steps are recorded with EXPECT, since ASSERT needs a function that returns void. The
// account then comes back with an empty id and token.
TestAccount ApiClient::CreateAccount(const std::string& mobile, const std::string& password) const {
    TestAccount account{"", mobile, password, ""};
    const auto registered = Post("/api/signUp", RegistrationBody(mobile, password));
    EXPECT_EQ(registered.httpStatus, 200) << registered.body;
    const auto verified = Post("/api/OtpVerify", {{"mobile", mobile}, {"otp", LatestOtp(mobile)}});
    EXPECT_EQ(verified.json.value("success", 0), 1) << verified.body;
    const auto login =
        Post("/api/login",
             {{"email", mobile}, {"password", password}, {"LoginType", "custom"}, {"deviceId", "device-" + mobile}});
    EXPECT_EQ(login.json.value("status", false), true) << login.body;
    // login is const, and reading an absent key of a const JSON object with [] is undefined, hence
    // the check first.
    if (login.json.is_object() && login.json.contains("result")) {
        account.userId = login.json["result"].value("userId", "");
        account.token = login.json["result"].value("token", "");
    }
    return account;
}

// Expects value to follow name directly, separated by one space. For name="signature" value="ab12"
// it returns ab12, and it returns an empty string when the field is not found.
std::string HiddenInput(const std::string& html, const std::string& name) {
    const std::string marker = "name=\"" + name + "\" value=\"";
    const auto start = html.find(marker);
    if (start == std::string::npos) return "";
    const auto valueStart = start + marker.size();
    return html.substr(valueStart, html.find('"', valueStart) - valueStart);
}

// The streams are local, so the command's output is dropped and the exit code is all a caller
// gets.
int RunAdmin(const std::string& dbPath, const std::vector<std::string>& arguments) {
    std::vector<std::string> full = {"--db", dbPath};
    full.insert(full.end(), arguments.begin(), arguments.end());
    std::ostringstream out, err;
    return admin::AdminCommand::Run(full, out, err);
}

}  // namespace server::testing
