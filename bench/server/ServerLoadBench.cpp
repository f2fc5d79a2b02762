// Requests per second and latency of quilla-server on 2 cores (QUILLA_BENCH_CPUS, by default 0,1), driven
// by a bounded keep-alive load client on the other cores: the room list (read only), the authorised login
// refresh, durable money requests, and the game version while a flood of failing logins keeps the password
// hashing busy. The room list runs side by side with the bare Beast hello server on the same cores, taking
// turns for three rounds, with the access log on (sent to a file, as a service manager keeps it): the
// ratio of its requests per second to the hello server's is what our request path costs over the least one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/gameserver/BenchCpus.h"
#include "bench/gameserver/ProcessTree.h"
#include "bench/server/LoadClient.h"
#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

namespace server::bench {
namespace {

// The server on the benchmark's cores, this process on the others, one verified account with money.
class BenchServer {
public:
    explicit BenchServer(const std::string& durability, const std::vector<std::string>& flags = {})
        : process_(folder_.Path() + "/server.log") {
        const BenchCpus cpus = BenchCpus::FromEnvironment();
        cpus.PinCallerAway();
        process_.SetCpus(cpus.list);
        const std::string db = folder_.Path() + "/quilla.db";
        // The threads are left to their default, one per core the server may run on.
        std::vector<std::string> arguments = {"--db",         db,         "--http-port", "0",
                                              "--durability", durability, "--dev-pages"};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        if (!process_.Start(arguments)) return;
        account_ = testing::ApiClient(process_.Port()).CreateAccount("9000000901");
        testing::RunAdmin(db, {"credit", account_.userId, "win", "10000000"});
    }

    std::uint16_t Port() const { return process_.Port(); }
    pid_t Pid() const { return process_.Pid(); }
    const testing::TestAccount& Account() const { return account_; }

private:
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

// The hello server on the same cores as BenchServer's.
class HelloServer {
public:
    HelloServer() : process_(folder_.Path() + "/hello.log") {
        process_.SetProgram(QUILLA_HELLO_SERVER_PROGRAM);
        process_.SetCpus(BenchCpus::FromEnvironment().list);
        process_.Start({});
    }
    std::uint16_t Port() const { return process_.Port(); }
    pid_t Pid() const { return process_.Pid(); }

private:
    testing::TemporaryFolder folder_;
    testing::ServerProcess process_;
};

// The load, and how many of the server's cores it kept busy on average (2 would be all of them).
struct Loaded {
    LoadResult result;
    double busyCores = 0;
};

Loaded RunLoad(pid_t server, std::uint16_t port, std::size_t requests, const std::string& request) {
    const ProcessTree tree(server);
    const double cpuBefore = tree.CpuSeconds();
    Loaded loaded;
    loaded.result = LoadClient(port, 16).Run(requests, [&](std::size_t) { return request; });
    loaded.busyCores = (tree.CpuSeconds() - cpuBefore) / loaded.result.seconds;
    return loaded;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_GetRoomDetails(benchmark::State& state) {
    constexpr int kRounds = 3;
    constexpr std::size_t kRequests = 60000;
    const std::string request = LoadClient::Post("/api/getRoomDetails", "{}", {});
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> figures;
        LoadResult last;
        for (int round = 0; round < kRounds; ++round) {
            Loaded limit;
            {
                HelloServer peer;
                limit = RunLoad(peer.Pid(), peer.Port(), kRequests, request);
            }
            BenchServer server("full");
            const Loaded ours = RunLoad(server.Pid(), server.Port(), kRequests, request);
            if (ours.result.failures || limit.result.failures) {
                state.SkipWithError("a request failed");
                return;
            }
            last = ours.result;
            figures["requests_per_second"].push_back(ours.result.RequestsPerSecond());
            figures["p99_us"].push_back(ours.result.p99Microseconds);
            figures["busy_cores"].push_back(ours.busyCores);
            figures["hello_requests_per_second"].push_back(limit.result.RequestsPerSecond());
            figures["hello_p99_us"].push_back(limit.result.p99Microseconds);
            figures["hello_busy_cores"].push_back(limit.busyCores);
            figures["vs_hello"].push_back(ours.result.RequestsPerSecond() / limit.result.RequestsPerSecond());
        }
        Report(state, last);
        for (const auto& [name, values] : figures) state.counters[name] = Median(values);
    }
}

void BM_LoginRefresh(benchmark::State& state) {
    BenchServer server("full");
    const auto& account = server.Account();
    // The refresh on the token alone: a refresh that carries a password is a login, hashed.
    const nlohmann::json body = {
        {"email", account.mobile}, {"password", ""}, {"LoginType", "custom"}, {"deviceId", "device-" + account.mobile}};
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

// The game version's p99 alone, then while 200 connections send wrong-password logins back to back, as a
// ratio of the two in one run: hashing has threads of its own, so the ratio should stay under 2. The queue
// holds all 200, and the limits on wrong passwords are lifted, so that every login is hashed: a refused
// one would make this a flood of cheap requests instead.
void BM_GameVersionUnderLoginFlood(benchmark::State& state) {
    const std::string unlimited = "1000000";
    BenchServer server("full", {"--hash-queue", "256", "--login-delay-after", unlimited, "--login-lock-after",
                                unlimited, "--address-delay-after", unlimited, "--address-lock-after", unlimited});
    const auto& account = server.Account();
    const nlohmann::json wrong = {{"email", account.mobile},
                                  {"password", "not-the-password"},
                                  {"LoginType", "custom"},
                                  {"deviceId", "device-" + account.mobile}};
    const std::string login = LoadClient::Post("/api/login", wrong.dump(), {});
    const std::string version = LoadClient::Post("/api/getGameVersion", "{}", {});
    const auto versions = [&] { return LoadClient(server.Port(), 4).Run(8000, [&](std::size_t) { return version; }); };
    for (auto _ : state) {
        const LoadResult quiet = versions();
        std::atomic<bool> stop = false;
        std::atomic<std::size_t> logins = 0;
        std::thread flood([&] { LoadClient(server.Port(), 200).Flood(login, stop, logins); });
        // The flood is under way once the first hash is done: the other logins wait in the queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (logins == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t loginsBefore = logins;
        const LoadResult loaded = versions();
        const std::size_t loginsDuring = logins - loginsBefore;
        stop = true;
        flood.join();
        state.counters["quiet_p99_us"] = quiet.p99Microseconds;
        state.counters["flood_p99_us"] = loaded.p99Microseconds;
        state.counters["p99_ratio"] = quiet.p99Microseconds > 0 ? loaded.p99Microseconds / quiet.p99Microseconds : 0;
        state.counters["flood_p50_us"] = loaded.p50Microseconds;
        state.counters["logins_per_second"] =
            loaded.seconds > 0 ? static_cast<double>(loginsDuring) / loaded.seconds : 0;
        state.counters["failures"] = static_cast<double>(quiet.failures + loaded.failures);
    }
}

void BM_WithdrawalDurable(benchmark::State& state) { Withdrawals(state, "full"); }
void BM_WithdrawalSyncNormal(benchmark::State& state) { Withdrawals(state, "normal"); }

BENCHMARK(BM_GetRoomDetails)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginRefresh)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameVersionUnderLoginFlood)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithdrawalDurable)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithdrawalSyncNormal)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
