#include "tests/server/TestServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <sstream>

#include "server/admin/AdminCommand.h"

namespace server::testing {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

ApiAnswer ToAnswer(const httplib::Result& result) {
    ApiAnswer answer;
    if (!result) return answer;
    answer.httpStatus = result->status;
    answer.body = result->body;
    answer.json = nlohmann::json::parse(answer.body, nullptr, false);
    return answer;
}

httplib::Headers Headers(const std::string& token, const std::string& idempotencyKey) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!idempotencyKey.empty()) headers.emplace("Idempotency-Key", idempotencyKey);
    return headers;
}

}  // namespace

TestServer::TestServer()
    : clock_(1'800'000'000),
      log_([this](std::string_view line) {
          std::lock_guard lock(logMutex_);
          logLines_.emplace_back(line);
      }) {
    config_.dbPath = folder_.Path() + "/quilla.db";
    config_.keyFile = folder_.Path() + "/server.key";
    config_.httpPort = 0;
    config_.threads = 4;
    std::string error;
    app_ = ServerApp::Create(config_, clock_, log_, error);
    if (!app_) throw std::runtime_error("server did not start: " + error);
    if (auto failure = app_->Start()) throw std::runtime_error("server did not listen: " + *failure);
}

TestServer::~TestServer() { app_->Stop(); }

std::vector<std::string> TestServer::LogLines() const {
    std::lock_guard lock(logMutex_);
    return logLines_;
}

ApiAnswer TestServer::Post(const std::string& path, const nlohmann::json& body, const std::string& token,
                           const std::string& idempotencyKey) {
    httplib::Client client("127.0.0.1", Port());
    client.set_read_timeout(30, 0);
    return ToAnswer(client.Post(path, Headers(token, idempotencyKey), body.dump(), "application/json"));
}

ApiAnswer TestServer::PostText(const std::string& path, const std::string& body, const std::string& token,
                               const std::string& contentType) {
    httplib::Client client("127.0.0.1", Port());
    client.set_read_timeout(30, 0);
    return ToAnswer(client.Post(path, Headers(token, ""), body, contentType));
}

ApiAnswer TestServer::Get(const std::string& path) {
    httplib::Client client("127.0.0.1", Port());
    return ToAnswer(client.Get(path));
}

nlohmann::json TestServer::RegistrationBody(const std::string& mobile, const std::string& password) {
    return {{"userName", "Asha"},          {"email", "user" + mobile + "@example.com"},
            {"mobile", mobile},            {"referalCode", ""},
            {"country_name", "India"},     {"password", password},
            {"socialId", ""},              {"registrationType", "custom"},
            {"deviceId", "device-" + mobile}, {"deviceName", "Test phone"},
            {"deviceOs", "Android 13"},    {"deviceRam", "4096"},
            {"deviceModel", "Test phone"}, {"deviceProcessor", "arm64"}};
}

std::string TestServer::LatestOtp(const std::string& mobile) {
    const auto answer = Get("/dev/otp?mobile=" + mobile);
    if (answer.httpStatus != 200 || !answer.json.is_object()) return "";
    return answer.json["result"].value("otp", "");
}

TestAccount TestServer::CreateAccount(const std::string& mobile, const std::string& password) {
    TestAccount account{"", mobile, password, ""};
    const auto registered = Post("/api/signUp", RegistrationBody(mobile, password));
    EXPECT_EQ(registered.httpStatus, 200) << registered.body;
    const auto verified = Post("/api/OtpVerify", {{"mobile", mobile}, {"otp", LatestOtp(mobile)}});
    EXPECT_EQ(verified.json.value("success", 0), 1) << verified.body;
    const auto login = Post("/api/login", {{"email", mobile}, {"password", password}, {"LoginType", "custom"},
                                           {"deviceId", "device-" + mobile}});
    EXPECT_EQ(login.json.value("status", false), true) << login.body;
    if (login.json.is_object() && login.json.contains("result")) {
        account.userId = login.json["result"].value("userId", "");
        account.token = login.json["result"].value("token", "");
    }
    return account;
}

int TestServer::Admin(const std::vector<std::string>& arguments) {
    std::vector<std::string> full = {"--db", config_.dbPath};
    full.insert(full.end(), arguments.begin(), arguments.end());
    std::ostringstream out, err;
    return admin::AdminCommand::Run(full, out, err);
}

}  // namespace server::testing
