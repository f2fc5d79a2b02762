/*
 * Fills in the test settings, lets the caller change them, then creates and starts the server,
 * throwing if either step fails. Log lines arrive through a callback and are kept under a mutex,
 * because server threads write while a test reads.
 */
#include "tests/server/TestServer.h"

#include <stdexcept>

namespace server::testing {

TestServer::TestServer() : TestServer([](ServerConfig&) {}) {}

TestServer::TestServer(const std::function<void(ServerConfig&)>& adjust)
    : clock_(1'800'000'000), log_([this](std::string_view line) {
          std::lock_guard lock(logMutex_);
          logLines_.emplace_back(line);
      }) {
    config_.dbPath = store_.Address();
    config_.dataFolder = folder_.Path();
    config_.keyFile = folder_.Path() + "/server.key";
    config_.httpPort = 0;
    config_.threads = 4;
    config_.devPages = true;
    // Runs after the defaults, so a test can override any of them, and before Create reads them.
    adjust(config_);
    std::string error;
    app_ = ServerApp::Create(config_, clock_, log_, error);
    if (!app_) throw std::runtime_error("server did not start: " + error);
    if (auto failure = app_->Start()) throw std::runtime_error("server did not listen: " + *failure);
}

TestServer::~TestServer() { app_->Stop(); }

// Returns a copy, which later log lines cannot change.
std::vector<std::string> TestServer::LogLines() const {
    std::lock_guard lock(logMutex_);
    return logLines_;
}

}  // namespace server::testing
