// The game server benchmark's relay load (bench/gameserver: 1,000 WebSocket connections in 250 four-player
// tables of scripted players, QUILLA_BENCH_TABLES changes the count) through HAProxy to a cluster of 1, 2
// and 3 quilla-server nodes sharing one SQLite file and a private Redis, in one run. Each node gets CPUs of
// its own when the machine has them (QUILLA_BENCH_NODE_CPUS each, 2 by default), the proxy four
// (QUILLA_BENCH_PROXY_CPUS: it carries every event twice), the players and Redis the rest; where there are not enough,
// the runs share CPUs and the counters say how many each had. Reported: events per second (sent and received by the
// players) of each run, and the 2- and 3-node figures as ratios to one node's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "bench/gameserver/BenchAccounts.h"
#include "bench/gameserver/PinnedProgram.h"
#include "bench/gameserver/RelayLoadClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RedisServer.h"

namespace server::bench {
namespace {

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int number = text ? std::atoi(text) : fallback;
    return number > 0 ? number : fallback;
}

unsigned Cpus() { return std::max(1u, std::thread::hardware_concurrency()); }

// Which CPUs each part of a run gets: node i its block, then the proxy, the players (and Redis) the rest.
// Blocks wrap round when the machine has fewer CPUs than the run wants, and say so.
class CpuPlan {
public:
    explicit CpuPlan(int nodes)
        : nodes_(nodes),
          perNode_(EnvironmentNumber("QUILLA_BENCH_NODE_CPUS", 2)),
          proxy_(EnvironmentNumber("QUILLA_BENCH_PROXY_CPUS", 4)) {}

    std::string NodeCpus(int node) const { return Range(node * perNode_, perNode_); }
    std::string ProxyCpus() const { return Range(nodes_ * perNode_, proxy_); }
    int ProxyCpusGot() const { return static_cast<int>(std::min<unsigned>(Cpus(), static_cast<unsigned>(proxy_))); }
    int ServerCpusWanted() const { return nodes_ * perNode_ + proxy_; }
    // CPUs that only the nodes use, when the machine has enough for everything; otherwise fewer.
    int NodeCpusGot() const {
        return static_cast<int>(std::min<unsigned>(Cpus(), static_cast<unsigned>(nodes_ * perNode_)));
    }
    bool IsShared() const { return static_cast<unsigned>(ServerCpusWanted()) + 2 > Cpus(); }
    void PinPlayers() const {
        cpu_set_t set;
        CPU_ZERO(&set);
        const unsigned first = IsShared() ? 0 : static_cast<unsigned>(ServerCpusWanted());
        for (unsigned cpu = first; cpu < Cpus(); ++cpu) CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    }

private:
    std::string Range(int first, int count) const {
        std::string list;
        for (int cpu = first; cpu < first + count; ++cpu)
            list += (list.empty() ? "" : ",") + std::to_string(static_cast<unsigned>(cpu) % Cpus());
        return list;
    }

    int nodes_;
    int perNode_;
    int proxy_;
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

bool Accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool isAccepted = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return isAccepted;
}

// A port nobody listens on now, picked by the kernel.
int FreePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

bool WaitUntilAccepting(PinnedProgram& program, int port) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (Accepts(port)) return true;
        if (!program.IsRunning()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

RelayLoadResult RunCluster(int nodes, int tables) {
    server::testing::TemporaryFolder folder;
    const std::string db = folder.Path() + "/quilla.db";
    const Players players = MakeAccounts(db, 4 * tables);
    const CpuPlan plan(nodes);
    testsupport::RedisServer redis;
    if (!redis.StartError().empty()) throw std::runtime_error(redis.StartError());
    std::vector<std::unique_ptr<PinnedProgram>> servers;
    std::string nodePorts;
    for (int node = 0; node < nodes; ++node) {
        const int web = FreePort();
        const int game = FreePort();
        servers.push_back(std::make_unique<PinnedProgram>(plan.NodeCpus(node),
                                                          folder.Path() + "/node-" + std::to_string(node) + ".log",
                                                          std::vector<std::string>{QUILLA_SERVER_PROGRAM,
                                                                                   "--db",
                                                                                   db,
                                                                                   "--http-port",
                                                                                   std::to_string(web),
                                                                                   "--game-port",
                                                                                   std::to_string(game),
                                                                                   "--threads",
                                                                                   "2",
                                                                                   "--table-wait",
                                                                                   "2",
                                                                                   "--turn-seconds",
                                                                                   "60",
                                                                                   "--bot-delay",
                                                                                   "0",
                                                                                   "--turn-pause",
                                                                                   "0",
                                                                                   "--event-rate",
                                                                                   "1000000",
                                                                                   "--redis",
                                                                                   redis.SocketPath(),
                                                                                   "--node-id",
                                                                                   "node-" + std::to_string(node)}));
        if (!WaitUntilAccepting(*servers.back(), game)) throw std::runtime_error("a node did not start");
        nodePorts += " " + std::to_string(web) + ":" + std::to_string(game);
    }
    const int proxyWeb = FreePort();
    const int proxyGame = FreePort();
    const std::string config = folder.Path() + "/haproxy.cfg";
    const std::string make = std::string(QUILLA_SOURCE_DIR) + "/deploy/make-haproxy-config " +
                             std::to_string(proxyWeb) + " " + std::to_string(proxyGame) + nodePorts + " >'" + config +
                             "'";
    if (std::system(make.c_str()) != 0) throw std::runtime_error("cannot write the proxy's configuration");
    PinnedProgram proxy(plan.ProxyCpus(), folder.Path() + "/haproxy.log", {"haproxy", "-db", "-f", config});
    if (!WaitUntilAccepting(proxy, proxyGame)) throw std::runtime_error("the proxy did not start");
    plan.PinPlayers();
    RelayLoadOptions options;
    options.ports = {static_cast<std::uint16_t>(proxyGame)};
    options.tokens = players.tokens;
    options.userIds = players.userIds;
    return RelayLoadClient::Run(options, {});
}

void BM_RelayThroughProxyOnOneTwoAndThreeNodes(benchmark::State& state) {
    const int tables = EnvironmentNumber("QUILLA_BENCH_TABLES", 250);
    for (auto _ : state) {
        double eventsPerSecond[4] = {};
        for (int nodes = 1; nodes <= 3; ++nodes) {
            const RelayLoadResult result = RunCluster(nodes, tables);
            if (!result.isComplete) {
                state.SkipWithError((std::to_string(nodes) + " nodes: incomplete run: " + result.failure).c_str());
                return;
            }
            const CpuPlan plan(nodes);
            const std::string prefix = "nodes" + std::to_string(nodes) + "_";
            eventsPerSecond[nodes] = result.EventsPerSecond();
            state.counters[prefix + "events_per_s"] = result.EventsPerSecond();
            state.counters[prefix + "p99_us"] = result.p99Microseconds;
            state.counters[prefix + "node_cpus"] = plan.NodeCpusGot();
            state.counters[prefix + "proxy_cpus"] = plan.ProxyCpusGot();
            state.counters[prefix + "cpus_shared"] = plan.IsShared() ? 1 : 0;
        }
        state.counters["machine_cpus"] = Cpus();
        state.counters["ratio_2_to_1"] = eventsPerSecond[2] / eventsPerSecond[1];
        state.counters["ratio_3_to_1"] = eventsPerSecond[3] / eventsPerSecond[1];
    }
}
BENCHMARK(BM_RelayThroughProxyOnOneTwoAndThreeNodes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
