#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace testsupport {

// A private redis-server for a test: on a Unix socket in a temporary folder of its own (no port to collide
// with), nothing saved to disk, stopped and its folder removed when the object goes. Restart keeps the
// socket's path, so that clients can find it again, and starts with nothing stored, as a server that lost
// its memory.
class RedisServer {
public:
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // Empty once it accepts connections; otherwise why not.
    const std::string& StartError() const { return startError_; }
    const std::string& SocketPath() const { return socketPath_; }
    void Stop();
    // False when it did not come back.
    bool Restart();

private:
    bool Launch();

    std::string folder_;
    std::string socketPath_;
    std::unique_ptr<ChildProcess> process_;
    std::string startError_;
};

}  // namespace testsupport
