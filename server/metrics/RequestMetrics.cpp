/*
 * Requests are counted by route and status and timed by route, then written out as two metric
 * families. The index of a route in routes_ is also its index in counts_.
 */
#include "server/metrics/RequestMetrics.h"

#include <string>

namespace server::metrics {

// The array is sized from the member, not from the moved-from parameter, so routes_ must be
// initialised before counts_.
RequestMetrics::RequestMetrics(RouteTable routes)
    : routes_(std::move(routes)), counts_(std::make_unique<RouteCounts[]>(routes_.Size())) {}

void RequestMetrics::Record(std::string_view path, int status, std::chrono::nanoseconds duration) {
    // The index is used unchecked, so Find must return one below Size() for unknown paths too.
    RouteCounts& route = counts_[routes_.Find(path)];
    route.latency.Observe(duration);
    // A status outside the range still counts in the latency, but in no status counter.
    if (status >= kFirstStatus && status <= kLastStatus)
        route.byStatus[static_cast<std::size_t>(status - kFirstStatus)].Add();
}

void RequestMetrics::Write(ExpositionWriter& writer) const {
    writer.Family("quilla_http_requests_total", "counter",
                  "Requests the web listener answered, by route (\"other\": no route) and status.");
    for (std::size_t route = 0; route < routes_.Size(); ++route) {
        const auto& byStatus = counts_[route].byStatus;
        for (std::size_t i = 0; i < byStatus.size(); ++i) {
            const std::uint64_t count = byStatus[i].Value();
            // Statuses that have not occurred get no line, which keeps the output short.
            if (count == 0) continue;
            const std::string status = std::to_string(kFirstStatus + static_cast<int>(i));
            writer.Sample("quilla_http_requests_total", {{"path", routes_.Label(route)}, {"status", status}}, count);
        }
    }
    writer.Family("quilla_http_request_duration_seconds", "histogram",
                  "Time from a request's last byte read to its answer handed to the connection, by route.");
    for (std::size_t route = 0; route < routes_.Size(); ++route) {
        writer.HistogramSamples("quilla_http_request_duration_seconds", {{"path", routes_.Label(route)}},
                                counts_[route].latency.Read());
    }
}

}  // namespace server::metrics
