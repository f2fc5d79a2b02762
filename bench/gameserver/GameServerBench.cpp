// The game server under a whole-match relay load, side by side with a reference relay on the npm
// "socket.io" server, in the same run: 1,000 WebSocket connections in 250 four-player tables of scripted
// players (QUILLA_BENCH_TABLES changes the count), each table playing a whole match as fast as the server
// answers. Both servers run on CPUs 0 and 1, the players on the others. Reported: events per second
// (sent and received by the players), the p50 and p99 relay latency, the memory each connection costs the
// server, and our figures as ratios to the reference's.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/gameserver/BenchAccounts.h"
#include "bench/gameserver/RelayLoadClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/ChildProcess.h"

namespace server::bench {
namespace {

constexpr int kServerCpus = 2;

int TableCount() {
    const char* text = std::getenv("QUILLA_BENCH_TABLES");
    const int tables = text ? std::atoi(text) : 250;
    return tables > 0 ? tables : 250;
}

void PinSelfAwayFromServer() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned cpus = std::thread::hardware_concurrency();
    for (unsigned cpu = kServerCpus; cpu < cpus; ++cpu) CPU_SET(cpu, &set);
    if (cpus > kServerCpus) sched_setaffinity(0, sizeof set, &set);
}

// Resident memory of a process, in KiB.
std::int64_t ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    }
    return 0;
}

// A program on the server's CPUs, its standard output and error in a file, read for the line that says
// where it listens.
class PinnedProgram {
public:
    PinnedProgram(const std::string& logPath, const std::vector<std::string>& command) : logPath_(logPath) {
        std::string line = "exec taskset -c 0," + std::to_string(kServerCpus - 1);
        for (const auto& part : command) line += " '" + part + "'";
        line += " >'" + logPath + "' 2>&1";
        process_ = std::make_unique<testsupport::ChildProcess>(
            testsupport::ChildProcess::Options{{"/bin/sh", "-c", line}, {}, {}, false});
    }
    ~PinnedProgram() {
        process_->Kill(SIGTERM);
        process_->Wait(std::chrono::seconds(20));
    }

    // The number after `marker` in the log, once it shows; 0 when it does not within 20 s.
    int WaitForNumberAfter(const std::string& marker) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(logPath_);
            std::stringstream text;
            text << file.rdbuf();
            const auto at = text.str().find(marker);
            if (at != std::string::npos) return std::atoi(text.str().c_str() + at + marker.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    pid_t Pid() const { return process_->Pid(); }

private:
    std::string logPath_;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

struct Measured {
    RelayLoadResult load;
    double memoryPerConnectionKiB = 0;
};

Measured Measure(const PinnedProgram& program, std::uint16_t port, const Players& players) {
    const std::int64_t idle = ResidentKiB(program.Pid());
    std::int64_t peak = idle;
    RelayLoadOptions options;
    options.port = port;
    options.tokens = players.tokens;
    options.userIds = players.userIds;
    Measured measured;
    measured.load = RelayLoadClient::Run(options, [&] { peak = std::max(peak, ResidentKiB(program.Pid())); });
    measured.memoryPerConnectionKiB = static_cast<double>(peak - idle) / static_cast<double>(players.tokens.size());
    return measured;
}

Measured RunOurs(const std::string& folder, const Players& players) {
    PinnedProgram server(folder + "/server.log",
                         {QUILLA_SERVER_PROGRAM, "--db", folder + "/quilla.db", "--http-port", "0", "--threads", "2",
                          "--table-wait", "60", "--turn-seconds", "60", "--bot-delay", "0", "--turn-pause", "0",
                          "--event-rate", "1000000", "--dev-pages"});
    const int port = server.WaitForNumberAfter("game server on http://127.0.0.1:");
    if (port == 0) throw std::runtime_error("quilla-server did not start");
    return Measure(server, static_cast<std::uint16_t>(port), players);
}

Measured RunReference(const std::string& folder, const Players& players, double turnsPerMatch) {
    PinnedProgram relay(folder + "/reference.log",
                        {"env", "QUILLA_CONFORMANCE_MODULES=" + std::string(QUILLA_SOURCE_DIR) + "/tests/conformance",
                         QUILLA_NODE_PROGRAM, std::string(QUILLA_SOURCE_DIR) + "/bench/gameserver/reference-relay.js",
                         "--turns", std::to_string(static_cast<int>(turnsPerMatch + 0.5))});
    const int port = relay.WaitForNumberAfter("{\"port\":");
    if (port == 0) throw std::runtime_error("the reference relay did not start");
    return Measure(relay, static_cast<std::uint16_t>(port), players);
}

void BM_RelayAgainstReference(benchmark::State& state) {
    PinSelfAwayFromServer();
    for (auto _ : state) {
        server::testing::TemporaryFolder folder;
        const Players players = MakeAccounts(folder.Path() + "/quilla.db", 4 * TableCount());
        const Measured ours = RunOurs(folder.Path(), players);
        const Measured reference = RunReference(folder.Path(), players, ours.load.turnsPerMatch);
        if (!ours.load.isComplete || !reference.load.isComplete) {
            state.SkipWithError(
                ("incomplete run: ours: " + ours.load.failure + "; reference: " + reference.load.failure).c_str());
            return;
        }
        state.counters["connections"] = static_cast<double>(ours.load.connections);
        state.counters["turns_per_match"] = ours.load.turnsPerMatch;
        state.counters["events_per_s"] = ours.load.EventsPerSecond();
        state.counters["ref_events_per_s"] = reference.load.EventsPerSecond();
        state.counters["throughput_ratio"] = ours.load.EventsPerSecond() / reference.load.EventsPerSecond();
        state.counters["p50_us"] = ours.load.p50Microseconds;
        state.counters["p99_us"] = ours.load.p99Microseconds;
        state.counters["ref_p50_us"] = reference.load.p50Microseconds;
        state.counters["ref_p99_us"] = reference.load.p99Microseconds;
        state.counters["p99_ratio"] = ours.load.p99Microseconds / reference.load.p99Microseconds;
        state.counters["kib_per_connection"] = ours.memoryPerConnectionKiB;
        state.counters["ref_kib_per_connection"] = reference.memoryPerConnectionKiB;
        state.counters["play_s"] = ours.load.playSeconds;
        state.counters["ref_play_s"] = reference.load.playSeconds;
    }
}
BENCHMARK(BM_RelayAgainstReference)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
