// The game server under a whole-match relay load, side by side with two reference relays on the npm
// "socket.io" server in the same run: on Node (one process per core, tables sharded over them) and on Bun
// with "@socket.io/bun-engine" (likewise). 1,000 WebSocket connections in 250 four-player tables of
// scripted players (QUILLA_BENCH_TABLES changes the count), each table playing a whole match as fast as
// the server answers. Every relay runs on the same cores (QUILLA_BENCH_CPUS, by default 0,1), the players
// on the others; the three take turns, for QUILLA_BENCH_ROUNDS rounds (3). QUILLA_BENCH_PEERS=none runs
// ours alone (for a profile), =node or =bun one peer; QUILLA_BENCH_BASELINE=PROGRAM adds another build
// of quilla-server as a peer, to measure a change. Reported, as medians over the
// rounds: events per second (sent and received by the players), events per processor-second of the
// relay's whole process tree, the p50 and p99 relay latency, the memory each connection costs the relay,
// and our figures as ratios to each peer's (a throughput ratio above 1 and a p99 ratio below 1 favour us).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/gameserver/BenchAccounts.h"
#include "bench/gameserver/BenchCpus.h"
#include "bench/gameserver/BenchEnvironment.h"
#include "bench/gameserver/PinnedProgram.h"
#include "bench/gameserver/ProcessTree.h"
#include "bench/gameserver/RelayLoadClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/ChildProcess.h"

namespace server::bench {
namespace {

// A relay under measurement: its processes and the ports its tables are sent to.
struct RunningRelay {
    std::vector<std::unique_ptr<PinnedProgram>> processes;
    std::vector<std::uint16_t> ports;

    double CpuSeconds() const {
        double total = 0;
        for (const auto& process : processes) total += ProcessTree(process->Pid()).CpuSeconds();
        return total;
    }
    std::int64_t ResidentKiB() const {
        std::int64_t total = 0;
        for (const auto& process : processes) total += ProcessTree(process->Pid()).ResidentKiB();
        return total;
    }
};

struct Measured {
    RelayLoadResult load;
    double cpuSeconds = 0;
    double kibPerConnection = 0;

    double EventsPerCpuSecond() const {
        return cpuSeconds > 0 ? static_cast<double>(load.eventsSent + load.eventsReceived) / cpuSeconds : 0;
    }
};

Measured Measure(const RunningRelay& relay, const Players& players) {
    const std::int64_t idle = relay.ResidentKiB();
    std::int64_t peak = idle;
    double cpuAtStart = 0;
    RelayLoadOptions options;
    options.ports = relay.ports;
    options.tokens = players.tokens;
    options.userIds = players.userIds;
    Measured measured;
    measured.load = RelayLoadClient::Run(
        options,
        {[&] { cpuAtStart = relay.CpuSeconds(); }, [&] { peak = std::max(peak, relay.ResidentKiB()); }, {}, {}});
    measured.cpuSeconds = relay.CpuSeconds() - cpuAtStart;
    measured.kibPerConnection = static_cast<double>(peak - idle) / static_cast<double>(players.tokens.size());
    return measured;
}

// Our server on all the relay's cores with the thread count it chooses for them; `program` is this build's
// or a baseline's, each with its own log beside the one database.
Measured RunOurs(const BenchCpus& cpus, const std::string& folder, const Players& players,
                 const std::string& program = QUILLA_SERVER_PROGRAM, const std::string& name = "server") {
    RunningRelay relay;
    const std::string log = folder + "/" + name + ".log";
    relay.processes.push_back(std::make_unique<PinnedProgram>(
        cpus.text, log,
        std::vector<std::string>{program, "--db", folder + "/quilla.db", "--http-port", "0", "--table-wait", "60",
                                 "--turn-seconds", "60", "--bot-delay", "0", "--turn-pause", "0", "--event-rate",
                                 "1000000", "--dev-pages"}));
    const int port = relay.processes.back()->WaitForNumberAfter("game server on http://127.0.0.1:");
    if (port == 0) throw std::runtime_error(program + " did not start; see " + log);
    relay.ports.push_back(static_cast<std::uint16_t>(port));
    return Measure(relay, players);
}

enum class Runtime { Node, Bun, Baseline };

std::string RuntimeName(Runtime runtime) {
    switch (runtime) {
        case Runtime::Node: return "node";
        case Runtime::Bun: return "bun";
        case Runtime::Baseline: return "baseline";
    }
    return "";
}

// Another build of quilla-server (QUILLA_BENCH_BASELINE), to see what a change did, side by side.
std::string BaselineProgram() {
    const char* program = std::getenv("QUILLA_BENCH_BASELINE");
    return program ? program : "";
}

std::string RuntimeProgram(Runtime runtime) {
    if (runtime == Runtime::Node) return QUILLA_NODE_PROGRAM;
    const std::string bun = std::string(QUILLA_SOURCE_DIR) + "/bench/gameserver/node_modules/.bin/bun";
    if (!std::filesystem::exists(bun)) throw std::runtime_error("no Bun at " + bun + ": run scripts/install-deps");
    return bun;
}

// The reference relay as one single-threaded process per core, each pinned to all of the relay's cores
// like our server's threads, the tables dealt over them by the load client.
Measured RunReference(Runtime runtime, const BenchCpus& cpus, const std::string& folder, const Players& players,
                      double turnsPerMatch) {
    const std::string program = RuntimeProgram(runtime);
    RunningRelay relay;
    for (std::size_t shard = 0; shard < cpus.list.size(); ++shard) {
        const std::string log = folder + "/" + RuntimeName(runtime) + "-" + std::to_string(shard) + ".log";
        relay.processes.push_back(std::make_unique<PinnedProgram>(
            cpus.text, log,
            std::vector<std::string>{program, std::string(QUILLA_SOURCE_DIR) + "/bench/gameserver/reference-relay.js",
                                     "--turns", std::to_string(static_cast<int>(turnsPerMatch + 0.5))}));
    }
    for (const auto& process : relay.processes) {
        const int port = process->WaitForNumberAfter("{\"port\":");
        if (port == 0) throw std::runtime_error("the " + RuntimeName(runtime) + " reference relay did not start");
        relay.ports.push_back(static_cast<std::uint16_t>(port));
    }
    return Measure(relay, players);
}

std::vector<Runtime> ChosenPeers() {
    const char* chosen = std::getenv("QUILLA_BENCH_PEERS");
    const std::string text = chosen ? chosen : "node,bun";
    std::vector<Runtime> peers;
    if (text.find("node") != std::string::npos) peers.push_back(Runtime::Node);
    if (text.find("bun") != std::string::npos) peers.push_back(Runtime::Bun);
    if (!BaselineProgram().empty()) peers.push_back(Runtime::Baseline);
    return peers;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each figure of each round, by counter name; the benchmark reports their medians.
class Figures {
public:
    void Add(const std::string& name, double value) { values_[name].push_back(value); }

    void AddRelay(const std::string& prefix, const Measured& measured) {
        Add(prefix + "events_per_s", measured.load.EventsPerSecond());
        Add(prefix + "events_per_cpu_s", measured.EventsPerCpuSecond());
        Add(prefix + "p50_us", measured.load.p50Microseconds);
        Add(prefix + "p99_us", measured.load.p99Microseconds);
        Add(prefix + "kib_per_connection", measured.kibPerConnection);
    }

    void AddRatios(const std::string& peer, const Measured& ours, const Measured& theirs) {
        Add("vs_" + peer + "_events_per_s", ours.load.EventsPerSecond() / theirs.load.EventsPerSecond());
        Add("vs_" + peer + "_events_per_cpu_s", ours.EventsPerCpuSecond() / theirs.EventsPerCpuSecond());
        Add("vs_" + peer + "_p99", ours.load.p99Microseconds / theirs.load.p99Microseconds);
        Add("vs_" + peer + "_memory", ours.kibPerConnection / theirs.kibPerConnection);
    }

    void Report(benchmark::State& state) const {
        for (const auto& [name, values] : values_) state.counters[name] = Median(values);
    }

private:
    std::map<std::string, std::vector<double>> values_;
};

void PrintRound(int round, const std::string& name, const Measured& measured) {
    std::cerr << "round " << round << " " << name << ": " << measured.load.EventsPerSecond() << " events/s, "
              << measured.EventsPerCpuSecond() << " events/cpu-s, p50 " << measured.load.p50Microseconds << " us, p99 "
              << measured.load.p99Microseconds << " us, " << measured.kibPerConnection << " KiB/connection, "
              << measured.load.playSeconds << " s\n";
}

void BM_RelayAgainstReferences(benchmark::State& state) {
    const BenchCpus cpus = BenchCpus::FromEnvironment();
    cpus.PinCallerAway();
    const int rounds = NumberFromEnvironment("QUILLA_BENCH_ROUNDS", 3);
    const int tables = NumberFromEnvironment("QUILLA_BENCH_TABLES", 250);
    std::cerr << "relays on cores " << cpus.text << ", " << tables << " tables, " << rounds << " rounds\n";
    for (auto _ : state) {
        Figures figures;
        for (int round = 1; round <= rounds; ++round) {
            server::testing::TemporaryFolder folder;
            const Players players = MakeAccounts(folder.Path() + "/quilla.db", 4 * tables);
            const Measured ours = RunOurs(cpus, folder.Path(), players);
            // The peers' order alternates, so neither always runs just after ours.
            std::vector<Runtime> peers = ChosenPeers();
            if (round % 2 == 0) std::reverse(peers.begin(), peers.end());
            std::map<Runtime, Measured> theirs;
            for (const Runtime peer : peers) {
                theirs[peer] = peer == Runtime::Baseline
                                   ? RunOurs(cpus, folder.Path(), players, BaselineProgram(), "baseline")
                                   : RunReference(peer, cpus, folder.Path(), players, ours.load.turnsPerMatch);
            }
            std::string failure = ours.load.isComplete ? "" : "ours: " + ours.load.failure;
            for (const auto& [peer, measured] : theirs) {
                if (!measured.load.isComplete) failure += " " + RuntimeName(peer) + ": " + measured.load.failure;
            }
            if (!failure.empty()) {
                state.SkipWithError(("incomplete run in round " + std::to_string(round) + ": " + failure).c_str());
                return;
            }
            PrintRound(round, "ours", ours);
            figures.AddRelay("", ours);
            figures.Add("turns_per_match", ours.load.turnsPerMatch);
            for (const auto& [peer, measured] : theirs) {
                PrintRound(round, RuntimeName(peer), measured);
                figures.AddRelay(RuntimeName(peer) + "_", measured);
                figures.AddRatios(RuntimeName(peer), ours, measured);
            }
        }
        figures.Report(state);
        state.counters["connections"] = 4.0 * tables;
        state.counters["relay_cpus"] = static_cast<double>(cpus.list.size());
    }
}
BENCHMARK(BM_RelayAgainstReferences)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
