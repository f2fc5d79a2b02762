#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace server::bench {

struct LoadResult {
    std::size_t requests = 0;
    std::size_t failures = 0;  // no answer, or an answer that was not HTTP 200
    double seconds = 0;
    double p50Microseconds = 0;
    double p99Microseconds = 0;
    double RequestsPerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

// A bounded HTTP/1.1 load generator on loopback: a few keep-alive connections, each sending its share of
// a fixed number of requests one after another, timing every answer.
class LoadClient {
public:
    // Makes the full text of request number i (request line, headers, body).
    using RequestMaker = std::function<std::string(std::size_t index)>;

    LoadClient(std::uint16_t port, int connections) : port_(port), connections_(connections) {}

    LoadResult Run(std::size_t totalRequests, const RequestMaker& makeRequest) const;
    // Every connection sends the request, waits for its answer and sends it again, until `stop` is set;
    // `answered` counts the answers as they come.
    void Flood(const std::string& request, const std::atomic<bool>& stop, std::atomic<std::size_t>& answered) const;

    static std::string Post(const std::string& path, const std::string& body, const std::vector<std::string>& headers);

private:
    std::uint16_t port_;
    int connections_;
};

}  // namespace server::bench
