/*
 * Runs a whole server inside the test process and gives tests a short way to talk to it. Requests
 * go over real HTTP through a client made for each call, while the clock, the pools and the log
 * are reached directly. The constructor returns only once the server is listening, so a test can
 * send requests at once. Administrator commands bypass HTTP and work on the same store.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/app/ServerApp.h"
#include "server/common/Clock.h"
#include "server/net/ServerLog.h"
#include "tests/server/ApiClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/TestStore.h"

namespace server::testing {

// The real server in this process, on a free loopback port, with a fresh database and a clock that tests
// move by hand. Its log lines are kept for inspection.
class TestServer {
public:
    TestServer();
    // With settings changed from the defaults before the server starts.
    explicit TestServer(const std::function<void(ServerConfig&)>& adjust);
    ~TestServer();

    std::uint16_t Port() const { return app_->HttpPort(); }
    ManualClock& Clock() { return clock_; }
    // The store's address as the server was given it, which is not a file path when the tests run
    // on PostgreSQL.
    const std::string& DbPath() const { return config_.dbPath; }
    std::string DataFolder() const { return config_.DataFolder(); }
    std::vector<std::string> LogLines() const;
    store::ConnectionPool& Pool() { return app_->Pool(); }
    auth::HashingPool& Hashing() { return app_->Hashing(); }
    const auth::PasswordVerifier& Passwords() const { return app_->Passwords(); }

    ApiAnswer Post(const std::string& path, const nlohmann::json& body, const std::string& token = "",
                   const std::string& idempotencyKey = "") {
        return Client().Post(path, body, token, idempotencyKey);
    }
    ApiAnswer PostText(const std::string& path, const std::string& body, const std::string& token = "",
                       const std::string& contentType = "application/json") {
        return Client().PostText(path, body, token, contentType);
    }
    ApiAnswer Get(const std::string& path) { return Client().Get(path); }
    TestAccount CreateAccount(const std::string& mobile, const std::string& password = "secret12") {
        return Client().CreateAccount(mobile, password);
    }
    std::string LatestOtp(const std::string& mobile) { return Client().LatestOtp(mobile); }
    // Works on the running server's own store, so its effect shows in the next requests; the tests
    // expect 0 for success.
    int Admin(const std::vector<std::string>& arguments) { return RunAdmin(config_.dbPath, arguments); }
    // Built from the port alone, so nothing is carried from one request to the next, and tokens
    // have to be passed each time.
    ApiClient Client() const { return ApiClient(Port()); }

    static nlohmann::json RegistrationBody(const std::string& mobile, const std::string& password) {
        return ApiClient::RegistrationBody(mobile, password);
    }

private:
    // Members are built in this order and destroyed in reverse. The folder comes first because the
    // store is made from its path.
    TemporaryFolder folder_;
    testsupport::TestStore store_{folder_.Path()};
    ManualClock clock_;
    // Guards logLines_; mutable so that the const LogLines can lock it. Both stand before log_,
    // whose callback uses them.
    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;
    net::ServerLog log_;
    ServerConfig config_;
    // Last, so it is destroyed first, while the clock, log, store and folder it was started with
    // still exist.
    std::unique_ptr<ServerApp> app_;
};

}  // namespace server::testing
