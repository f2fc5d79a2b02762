#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace server::net {

// The server's operational log: one line per event with a UTC time stamp, to standard error unless a
// sink is given (tests read it back). Safe from any thread. Callers never pass passwords, OTPs, tokens or
// request bodies.
class ServerLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    ServerLog() = default;
    explicit ServerLog(Sink sink) : sink_(std::move(sink)) {}

    void Write(std::string_view line);

private:
    std::mutex mutex_;
    Sink sink_;
};

}  // namespace server::net
