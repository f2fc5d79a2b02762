/*
 * Generates HTTP load on loopback with one thread and one blocking socket per connection. Post
 * builds the request text; Run and Flood each open their sockets with Connect, then alternate
 * SendAll and ReadAnswer, so a connection has at most one request in flight. Run works through a
 * fixed number of requests and merges the per-thread timings after the join, while Flood repeats
 * one request until told to stop. Both block the caller until their threads have ended.
 */
#include "bench/server/LoadClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace server::bench {

namespace {

int Connect(std::uint16_t port, int timeoutSeconds = 10) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Without this, Nagle's algorithm could hold back small writes and add delay to the measured
    // latency.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The limit holds for each recv, not for a whole answer; when it passes, recv fails and
    // ReadAnswer returns 0.
    timeval timeout{timeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// send may take only part of the text, so the loop goes on from what was accepted. MSG_NOSIGNAL
// makes a closed peer a false result instead of a SIGPIPE that would end the process.
bool SendAll(int socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one answer (headers and a Content-Length body); its status, or 0 on failure.
int ReadAnswer(int socket, std::string& buffer) {
    char chunk[16384];
    std::size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        const auto n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // The status follows the nine characters of "HTTP/1.1 ".
    const int status = std::atoi(buffer.c_str() + 9);
    std::size_t length = 0;
    const auto field = buffer.find("Content-Length: ");
    if (field != std::string::npos && field < headerEnd)
        length = std::strtoul(buffer.c_str() + field + 16, nullptr, 10);
    const std::size_t total = headerEnd + 4 + length;
    while (buffer.size() < total) {
        const auto n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    // Only this answer is removed; bytes read beyond it stay in the buffer for the next call.
    buffer.erase(0, total);
    return status;
}

// Reorders the values but keeps them all, so it can be called again on the same vector. The index
// is rounded down: for 100 values, 0.99 gives 98.01 and so index 98.
double Percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

}  // namespace

std::string LoadClient::Post(const std::string& path, const std::string& body,
                             const std::vector<std::string>& headers) {
    std::string text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    for (const auto& header : headers) text += header + "\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

LoadResult LoadClient::Run(std::size_t totalRequests, const RequestMaker& makeRequest) const {
    // One slot per connection, sized before the threads start: each thread writes only its own, so
    // no lock is needed.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections_));
    std::vector<std::size_t> failures(static_cast<std::size_t>(connections_), 0);
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections_; ++c) {
        threads.emplace_back([&, c] {
            const int socket = Connect(port_);
            std::string buffer;
            // Requests are dealt out by stride: with 4 connections and 10 requests, connection 1
            // sends numbers 1, 5 and 9. makeRequest is called from several threads at once.
            for (std::size_t i = static_cast<std::size_t>(c); i < totalRequests;
                 i += static_cast<std::size_t>(connections_)) {
                const auto sentAt = std::chrono::steady_clock::now();
                // The time includes makeRequest. A failed request is timed and counted in the
                // total too.
                const bool ok = socket >= 0 && SendAll(socket, makeRequest(i)) && ReadAnswer(socket, buffer) == 200;
                const auto elapsed = std::chrono::steady_clock::now() - sentAt;
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::micro>(elapsed).count());
                if (!ok) ++failures[static_cast<std::size_t>(c)];
            }
            if (socket >= 0) ::close(socket);
        });
    }
    for (auto& thread : threads) thread.join();
    LoadResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::vector<double> all;
    for (std::size_t c = 0; c < latencies.size(); ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        result.failures += failures[c];
    }
    result.requests = all.size();
    result.p50Microseconds = Percentile(all, 0.50);
    result.p99Microseconds = Percentile(all, 0.99);
    return result;
}

void LoadClient::Flood(const std::string& request, const std::atomic<bool>& stop,
                       std::atomic<std::size_t>& answered) const {
    std::vector<std::thread> threads;
    for (int c = 0; c < connections_; ++c) {
        threads.emplace_back([&] {
            // A flooded server may take long to answer; a connection that gave up would leave its request
            // to be worked on anyway and send another.
            int socket = Connect(port_, 120);
            std::string buffer;
            // The flag is read only between answers, so a thread waiting in recv ends after its
            // answer or timeout.
            while (!stop && socket >= 0) {
                if (!SendAll(socket, request) || ReadAnswer(socket, buffer) == 0) {
                    ::close(socket);
                    // A partial answer from the old connection would otherwise be read as the
                    // start of the next one.
                    buffer.clear();
                    socket = Connect(port_, 120);
                    continue;
                }
                ++answered;
            }
            if (socket >= 0) ::close(socket);
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace server::bench
