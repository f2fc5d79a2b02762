#pragma once

#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

#include <cstdint>
#include <string>

// quilla-server started for one test: a temporary database and free loopback ports chosen by the system,
// read from its listening lines. Stopped when the object goes.
class BackEnd {
public:
    BackEnd();

    bool Started() const { return httpPort_ != 0 && gamePort_ != 0; }
    std::string Log() const { return process_.Log(); }
    std::string HttpAddress() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
    std::string GameAddress() const { return "http://127.0.0.1:" + std::to_string(gamePort_) + "/socket.io/"; }

private:
    server::testing::TemporaryFolder folder_;
    server::testing::ServerProcess process_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t gamePort_ = 0;
};
