#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "server/metrics/GameMetrics.h"
#include "server/metrics/RequestMetrics.h"
#include "server/metrics/RouteTable.h"
#include "server/metrics/StoreMetrics.h"

namespace server::metrics {

// Every metric of one server, owned by the server app and lent to the parts that count; /metrics writes
// it out. Counting takes no lock on any thread.
class ServerMetrics {
public:
    ServerMetrics();
    ~ServerMetrics();
    ServerMetrics(const ServerMetrics&) = delete;
    ServerMetrics& operator=(const ServerMetrics&) = delete;

    // Once, before the web listener starts: the routes its requests are counted by.
    void CountRequestsBy(RouteTable routes);
    void RecordRequest(std::string_view path, int status, std::chrono::nanoseconds duration);

    GameMetrics& Game() { return game_; }
    StoreMetrics& Store() { return store_; }

    // The text exposition of every metric.
    std::string Exposition() const;

private:
    std::unique_ptr<RequestMetrics> requests_;
    GameMetrics game_;
    StoreMetrics store_;
};

}  // namespace server::metrics
