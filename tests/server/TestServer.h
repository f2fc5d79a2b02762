#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/app/ServerApp.h"
#include "server/common/Clock.h"
#include "server/net/ServerLog.h"

namespace server::testing {

// A folder under the system's temporary folder, removed with everything in it at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct ApiAnswer {
    int httpStatus = 0;  // 0 when the request did not get an answer
    std::string body;
    nlohmann::json json;  // discarded when the body is not JSON
};

// A verified account with its session token, made through the public API.
struct TestAccount {
    std::string userId;
    std::string mobile;
    std::string password;
    std::string token;
};

// The real server in this process, on a free loopback port, with a fresh database and a clock that tests
// move by hand. Its log lines are kept for inspection.
class TestServer {
public:
    TestServer();
    ~TestServer();

    std::uint16_t Port() const { return app_->HttpPort(); }
    ManualClock& Clock() { return clock_; }
    const std::string& DbPath() const { return config_.dbPath; }
    std::vector<std::string> LogLines() const;
    store::ConnectionPool& Pool() { return app_->Pool(); }

    ApiAnswer Post(const std::string& path, const nlohmann::json& body, const std::string& token = "",
                   const std::string& idempotencyKey = "");
    ApiAnswer PostText(const std::string& path, const std::string& body, const std::string& token = "",
                       const std::string& contentType = "application/json");
    ApiAnswer Get(const std::string& path);

    // Registers, verifies the mobile number with the OTP from /dev/otp and logs in.
    TestAccount CreateAccount(const std::string& mobile, const std::string& password = "secret1");
    std::string LatestOtp(const std::string& mobile);
    // Runs an operator command on the server's database, as `quilla-server admin` does; its exit code.
    int Admin(const std::vector<std::string>& arguments);

    static nlohmann::json RegistrationBody(const std::string& mobile, const std::string& password);

private:
    TemporaryFolder folder_;
    ManualClock clock_;
    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;
    net::ServerLog log_;
    ServerConfig config_;
    std::unique_ptr<ServerApp> app_;
};

}  // namespace server::testing
