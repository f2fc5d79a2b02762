/*
 * Passes bytes between accepted clients and a local server, with random delays and sudden cuts.
 * One thread runs everything in Run: it polls all sockets, reads chunks into a lane per direction,
 * writes those whose time has come, cuts connections when a drop is due, and accepts new clients
 * last. Since only that thread touches the pairs, they need no lock. Other threads see just the
 * atomic counters and the port, which is fixed before the thread starts.
 */
#include "FaultyRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a relayed connection: what was read from one side, waiting for its time to be written.
struct Lane {
    // Both descriptors are borrowed from the Pair, which closes them. Each one serves in both
    // lanes, so a lane must not close it.
    int from = -1;
    int to = -1;
    std::deque<Chunk> waiting;
    Clock::time_point lastDue{};
};

struct Pair {
    int client = -1;
    int server = -1;
    Lane up;    // client to server
    Lane down;  // server to client
    // Marks the pair for removal at the end of the pass. Erasing it earlier would shift the
    // indexes that tie pairs to their poll entries.
    bool isOver = false;
};

int ConnectTo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Can be called twice, since the descriptors are set to -1. Bytes still waiting in the lanes are
// never sent.
void Close(Pair& pair) {
    if (pair.client >= 0) ::close(pair.client);
    if (pair.server >= 0) ::close(pair.server);
    pair.client = pair.server = -1;
    pair.isOver = true;
}

// Reads what is there; false when the side closed or failed.
bool ReadInto(Lane& lane, std::mt19937& random, int maxDelayMs) {
    char buffer[16384];
    ssize_t count = ::recv(lane.from, buffer, sizeof buffer, 0);
    if (count == 0) return false;
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // The remainder by maxDelayMs + 1 includes the maximum, so 500 gives 0 to 500. If one chunk is
    // due at 400 ms and the next draws 150 ms, the next is moved to 400 as well.
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(random() % (maxDelayMs + 1));
    // Later bytes never overtake earlier ones.
    if (due < lane.lastDue) due = lane.lastDue;
    lane.lastDue = due;
    lane.waiting.push_back({due, std::string(buffer, static_cast<std::size_t>(count))});
    return true;
}

// Writes what is due; false when the side failed.
bool WriteDue(Lane& lane) {
    Clock::time_point now = Clock::now();
    // Due times never decrease along the queue, so the first chunk that is not yet due ends the
    // work.
    while (!lane.waiting.empty() && lane.waiting.front().due <= now) {
        std::string& bytes = lane.waiting.front().bytes;
        // Without MSG_NOSIGNAL, writing to a side that has closed would raise SIGPIPE and end the
        // whole test process.
        ssize_t written = ::send(lane.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        bytes.erase(0, static_cast<std::size_t>(written));
        // A partial send leaves the rest at the front of the queue for the next pass, which keeps
        // the order.
        if (!bytes.empty()) return true;
        lane.waiting.pop_front();
    }
    return true;
}

}  // namespace

FaultyRelay::FaultyRelay(std::uint16_t targetPort, Options options) : targetPort_(targetPort), options_(options) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one, and getsockname reads it back for Port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    ::fcntl(listener_, F_SETFL, ::fcntl(listener_, F_GETFL) | O_NONBLOCK);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

FaultyRelay::~FaultyRelay() {
    // The thread sees the flag after its current pass, as poll waits at most 5 ms. The listener is
    // closed only after the join because the thread still polls it.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

void FaultyRelay::Run() {
    std::mt19937 random(options_.seed);
    std::vector<std::unique_ptr<Pair>> pairs;
    // With 1500 and 4000 the span is 2500, and the gap falls between 1500 and 4000 inclusive. The
    // maximum must not be below the minimum.
    auto nextGap = [&] {
        int span = options_.maxDropGapMs - options_.minDropGapMs;
        return std::chrono::milliseconds(options_.minDropGapMs + static_cast<int>(random() % (span + 1)));
    };
    Clock::time_point nextDrop = Clock::now() + nextGap();
    while (!stop_) {
        // Rebuilt on each pass: entry 0 is the listener, and pair i has entries 1 + 2i and 2 + 2i,
        // so pair 2 uses 5 and 6.
        std::vector<pollfd> watched{{listener_, POLLIN, 0}};
        for (const auto& pair : pairs) {
            watched.push_back({pair->client, POLLIN, 0});
            watched.push_back({pair->server, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 5);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Pair& pair = *pairs[i];
            const pollfd& fromClient = watched[1 + i * 2];
            const pollfd& fromServer = watched[2 + i * 2];
            bool isAlive = true;
            if (fromClient.revents & (POLLIN | POLLHUP | POLLERR))
                isAlive = ReadInto(pair.up, random, options_.maxDelayMs);
            if (isAlive && (fromServer.revents & (POLLIN | POLLHUP | POLLERR)))
                isAlive = ReadInto(pair.down, random, options_.maxDelayMs);
            // Writing is tried on every pass, not only after a read, because a delayed chunk can
            // fall due while both sockets are silent.
            isAlive = isAlive && WriteDue(pair.up) && WriteDue(pair.down);
            if (!isAlive) Close(pair);
        }
        if (Clock::now() >= nextDrop) {
            bool isAnyCut = false;
            for (auto& pair : pairs) {
                if (pair->isOver) continue;
                Close(*pair);
                isAnyCut = true;
            }
            // Counts the moment of the cut once, however many connections it closed.
            if (isAnyCut) ++drops_;
            nextDrop = Clock::now() + nextGap();
        }
        std::erase_if(pairs, [](const std::unique_ptr<Pair>& pair) { return pair->isOver; });
        // A connection accepted now is watched from the next pass on.
        if (watched[0].revents & POLLIN) {
            int client = ::accept(listener_, nullptr, nullptr);
            int server = client >= 0 ? ConnectTo(targetPort_) : -1;
            // When the server cannot be reached, the client is closed at once and not counted as a
            // connection.
            if (client >= 0 && server < 0) ::close(client);
            if (client >= 0 && server >= 0) {
                ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
                auto pair = std::make_unique<Pair>();
                pair->client = client;
                pair->server = server;
                pair->up.from = client;
                pair->up.to = server;
                pair->down.from = server;
                pair->down.to = client;
                pairs.push_back(std::move(pair));
                ++connections_;
            }
        }
    }
    for (auto& pair : pairs) Close(*pair);
}
