// Requests per second and latency of quilla-server on 2 cores, driven by a bounded keep-alive load client
// on other cores: the room list (read only), the authorised login refresh, and durable money requests.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "bench/server/LoadClient.h"
#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

namespace server::bench {
namespace {

constexpr std::size_t kServerCpus = 2;

// The server on CPUs 0 and 1, this process on the others, one verified account with money.
class BenchServer {
public:
    explicit BenchServer(const std::string& durability) : process_(folder_.Path() + "/server.log") {
        PinSelfAwayFromServer();
        process_.SetCpus({0, 1});
        const std::string db = folder_.Path() + "/quilla.db";
        if (!process_.Start(
                {"--db", db, "--http-port", "0", "--threads", "8", "--durability", durability, "--dev-pages"}))
            return;
        account_ = testing::ApiClient(process_.Port()).CreateAccount("9000000901");
        testing::RunAdmin(db, {"credit", account_.userId, "win", "10000000"});
    }

    std::uint16_t Port() const { return process_.Port(); }
    const testing::TestAccount& Account() const { return account_; }

private:
    static void PinSelfAwayFromServer() {
        cpu_set_t set;
        CPU_ZERO(&set);
        const unsigned cpus = std::thread::hardware_concurrency();
        for (unsigned cpu = kServerCpus; cpu < cpus; ++cpu) CPU_SET(cpu, &set);
        if (cpus > kServerCpus) sched_setaffinity(0, sizeof set, &set);
    }

    testing::TemporaryFolder folder_;
    testing::ServerProcess process_;
    testing::TestAccount account_;
};

void Report(benchmark::State& state, const LoadResult& result) {
    state.counters["requests_per_second"] = result.RequestsPerSecond();
    state.counters["p50_us"] = result.p50Microseconds;
    state.counters["p99_us"] = result.p99Microseconds;
    state.counters["failures"] = static_cast<double>(result.failures);
    state.counters["requests"] = static_cast<double>(result.requests);
}

void BM_GetRoomDetails(benchmark::State& state) {
    BenchServer server("full");
    const std::string request = LoadClient::Post("/api/getRoomDetails", "{}", {});
    for (auto _ : state) Report(state, LoadClient(server.Port(), 16).Run(60000, [&](std::size_t) { return request; }));
}

void BM_LoginRefresh(benchmark::State& state) {
    BenchServer server("full");
    const auto& account = server.Account();
    const nlohmann::json body = {{"email", account.mobile},
                                 {"password", account.password},
                                 {"LoginType", "custom"},
                                 {"deviceId", "device-" + account.mobile}};
    const std::string request = LoadClient::Post("/api/login", body.dump(), {"Authorization: Bearer " + account.token});
    for (auto _ : state) Report(state, LoadClient(server.Port(), 16).Run(40000, [&](std::size_t) { return request; }));
}

void Withdrawals(benchmark::State& state, const std::string& durability) {
    BenchServer server(durability);
    const auto& account = server.Account();
    const std::string body =
        nlohmann::json{{"userId", account.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}}.dump();
    const std::vector<std::string> auth = {"Authorization: Bearer " + account.token};
    for (auto _ : state) {
        Report(state, LoadClient(server.Port(), 16).Run(10000, [&](std::size_t i) {
            auto headers = auth;
            headers.push_back("Idempotency-Key: bench-" + std::to_string(i));
            return LoadClient::Post("/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount", body, headers);
        }));
    }
}

void BM_WithdrawalDurable(benchmark::State& state) { Withdrawals(state, "full"); }
void BM_WithdrawalSyncNormal(benchmark::State& state) { Withdrawals(state, "normal"); }

BENCHMARK(BM_GetRoomDetails)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRefresh)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithdrawalDurable)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithdrawalSyncNormal)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
