// What the metrics cost a request and a scrape: one answer recorded (its route found, its status counted,
// its latency put in a bucket) from 1, 2 and 8 threads at once on the same route, the worst case of
// shared counters; and the whole exposition written, as /metrics does on each scrape.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "server/metrics/ServerMetrics.h"

namespace server::bench {
namespace {

// About as many routes as the web API has.
metrics::RouteTable ManyRoutes() {
    std::vector<metrics::RoutePattern> routes;
    for (int i = 0; i < 40; ++i) routes.push_back({"/api/route" + std::to_string(i), false});
    routes.push_back({"/api/getRoomDetails", false});
    routes.push_back({"/chat/", true});
    routes.push_back({"/quilla/uploads/kyc/", true});
    return metrics::RouteTable(routes);
}

// Every thread of a run records into the same counters, as the listener's threads do.
metrics::ServerMetrics& SharedMetrics() {
    static metrics::ServerMetrics shared;
    static const bool isCounting = [] {
        shared.CountRequestsBy(ManyRoutes());
        return true;
    }();
    benchmark::DoNotOptimize(isCounting);
    return shared;
}

void BM_RecordRequest(benchmark::State& state) {
    metrics::ServerMetrics& metrics = SharedMetrics();
    const std::string path = "/api/getRoomDetails";
    for (auto _ : state) metrics.RecordRequest(path, 200, std::chrono::microseconds(120));
}

void BM_Exposition(benchmark::State& state) {
    metrics::ServerMetrics& metrics = SharedMetrics();
    for (int status : {200, 400, 401, 404, 405, 500}) metrics.RecordRequest("/api/route1", status, {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = metrics.Exposition();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_RecordRequest)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_Exposition);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
