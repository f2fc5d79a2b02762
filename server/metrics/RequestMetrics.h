#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string_view>

#include "server/metrics/Counter.h"
#include "server/metrics/ExpositionWriter.h"
#include "server/metrics/Histogram.h"
#include "server/metrics/RouteTable.h"

namespace server::metrics {

// The web listener's answers: how many per route and status, and how long each route took. Every series
// is made up front for the routes of the table, so recording an answer takes no lock and no allocation.
class RequestMetrics {
public:
    explicit RequestMetrics(RouteTable routes);

    void Record(std::string_view path, int status, std::chrono::nanoseconds duration);
    // Only the statuses a route has answered with are written; every route's latency is.
    void Write(ExpositionWriter& writer) const;

private:
    static constexpr int kFirstStatus = 100;
    static constexpr int kLastStatus = 599;

    struct RouteCounts {
        std::array<Counter, kLastStatus - kFirstStatus + 1> byStatus;
        Histogram latency;
    };

    RouteTable routes_;
    std::unique_ptr<RouteCounts[]> counts_;
};

}  // namespace server::metrics
