#pragma once

#include "ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// quilla-server started for one test: a temporary database, free loopback ports chosen by the system, and
// its listening lines read for them. Stopped (and its database removed) when the object goes.
class BackEnd {
public:
    explicit BackEnd(const std::filesystem::path& folder);
    ~BackEnd();

    bool Started() const { return httpPort_ != 0; }
    const std::string& Failure() const { return failure_; }
    std::string HttpAddress() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
    std::string GameAddress() const { return "http://127.0.0.1:" + std::to_string(gamePort_) + "/socket.io/"; }
    std::uint16_t GamePort() const { return gamePort_; }

private:
    std::unique_ptr<testsupport::ChildProcess> process_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t gamePort_ = 0;
    std::string failure_;
};
