#include "tests/server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server::testing {

RawConnection::RawConnection(std::uint16_t port) {
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool RawConnection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (descriptor_ >= 0 && sent < bytes.size()) {
        // send may take fewer bytes than offered, so the loop goes on from `sent`. MSG_NOSIGNAL
        // makes a connection closed by the peer an error return instead of a SIGPIPE that would
        // end the test process.
        const auto written = ::send(descriptor_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) return false;
        sent += static_cast<std::size_t>(written);
    }
    return descriptor_ >= 0;
}

RawConnection::Received RawConnection::ReadUntilClosed(std::chrono::milliseconds limit) {
    Received received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char chunk[4096];
    while (descriptor_ >= 0) {
        // Worked out anew each round, so bytes that trickle in do not stretch the limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return received;
        pollfd waiting{descriptor_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return received;
        const auto read = ::recv(descriptor_, chunk, sizeof chunk, 0);
        // 0 is an orderly end and a negative value an error such as a reset; both count as closed.
        if (read <= 0) {
            received.closed = true;
            return received;
        }
        received.bytes.append(chunk, static_cast<std::size_t>(read));
    }
    return received;
}

}  // namespace server::testing
