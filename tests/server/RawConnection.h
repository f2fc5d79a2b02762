#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace server::testing {

// A plain TCP connection to a loopback port, for tests that must send bytes no HTTP client would send
// or hold connections open without a request.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsConnected() const { return descriptor_ >= 0; }
    bool Send(const std::string& bytes);
    // Everything the server sends until it closes the connection or the time is up; `closed` says which.
    struct Received {
        std::string bytes;
        bool closed = false;
    };
    Received ReadUntilClosed(std::chrono::milliseconds limit);

private:
    int descriptor_ = -1;
};

}  // namespace server::testing
