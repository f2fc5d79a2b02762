// The game server benchmark's relay load (bench/gameserver: 1,000 WebSocket connections in 250 four-player
// tables of scripted players, QUILLA_BENCH_TABLES changes the count) through HAProxy to a cluster of 1, 2
// and 3 quilla-server nodes sharing a private PostgreSQL server (or, with QUILLA_BENCH_STORE=sqlite or
// where PostgreSQL is not installed, one SQLite file) and a private Redis. QUILLA_BENCH_ROUNDS rounds (3) each run the
// three sizes in turn. The CPUs are laid out once for three nodes, so that the proxy, Redis and the players have the
// same CPUs in every run and only the nodes change: node i gets block i (QUILLA_BENCH_NODE_CPUS each, 1 by default),
// then the proxy (QUILLA_BENCH_PROXY_CPUS, 4: it carries every event twice, one HAProxy thread per CPU),
// Redis (QUILLA_BENCH_REDIS_CPUS, 1), PostgreSQL when used (QUILLA_BENCH_STORE_CPUS, 2), and the players
// the rest, one load thread per CPU (QUILLA_BENCH_PLAYER_THREADS changes that). Where the machine has too
// few, the parts share CPUs and the counters say so. Reported, as medians over the rounds: events per
// second (sent and received by the players) over the whole play and at full load (while nine in ten
// connections are in a match and not one in ten has finished: the last matches of a closed-loop run leave
// the nodes idle), the p99 relay latency, the CPUs each part had and how many of them it kept busy (at
// full load when there was such a stretch: a part at its CPU count is what bounds the run), the players
// routed to a table on another node, and each size's events per second as ratios to one node's. Every
// run's figures also go to standard error.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "bench/gameserver/BenchAccounts.h"
#include "bench/gameserver/BenchEnvironment.h"
#include "bench/gameserver/PinnedProgram.h"
#include "bench/gameserver/ProcessTree.h"
#include "bench/gameserver/RelayLoadClient.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PostgresCluster.h"
#include "tests/support/RedisServer.h"

namespace server::bench {
namespace {

int Cpus() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

constexpr int kMostNodes = 3;

// Which CPUs each part of a run gets, laid out for the largest cluster: node i its block, then the proxy,
// Redis, and the players the rest. Blocks wrap round when the machine has fewer CPUs than the layout
// wants; the players then run on every CPU, and IsShared says so.
class CpuPlan {
public:
    explicit CpuPlan(bool hasStoreServer)
        : perNode_(NumberFromEnvironment("QUILLA_BENCH_NODE_CPUS", 1)),
          proxy_(NumberFromEnvironment("QUILLA_BENCH_PROXY_CPUS", 4)),
          redis_(NumberFromEnvironment("QUILLA_BENCH_REDIS_CPUS", 1)),
          store_(hasStoreServer ? NumberFromEnvironment("QUILLA_BENCH_STORE_CPUS", 2) : 0) {}

    std::vector<int> NodeCpus(int node) const { return Block(node * perNode_, perNode_); }
    std::vector<int> ProxyCpus() const { return Block(kMostNodes * perNode_, proxy_); }
    std::vector<int> RedisCpus() const { return Block(kMostNodes * perNode_ + proxy_, redis_); }
    std::vector<int> StoreCpus() const { return Block(kMostNodes * perNode_ + proxy_ + redis_, store_); }
    std::vector<int> PlayerCpus() const {
        const int first = IsShared() ? 0 : ServerCpus();
        return Block(first, Cpus() - first);
    }
    // The players need at least two CPUs of their own, or the run measures them.
    bool IsShared() const { return ServerCpus() + 2 > Cpus(); }

private:
    int ServerCpus() const { return kMostNodes * perNode_ + proxy_ + redis_ + store_; }
    static std::vector<int> Block(int first, int count) {
        std::vector<int> cpus;
        for (int cpu = first; cpu < first + count; ++cpu) cpus.push_back(cpu % Cpus());
        std::sort(cpus.begin(), cpus.end());
        cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
        return cpus;
    }

    int perNode_;
    int proxy_;
    int redis_;
    int store_;
};

// As taskset takes them: "3,4,5".
std::string CpuList(const std::vector<int>& cpus) {
    std::string list;
    for (const int cpu : cpus) list += (list.empty() ? "" : ",") + std::to_string(cpu);
    return list;
}

cpu_set_t CpuSet(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(static_cast<unsigned>(cpu), &set);
    return set;
}

std::vector<pid_t> ThreadsOf(pid_t pid) {
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        threads.push_back(std::atoi(entry.path().filename().c_str()));
    return threads;
}

// Every thread of a running process onto the CPUs (sched_setaffinity moves one thread).
void PinProcess(pid_t pid, const std::vector<int>& cpus) {
    const cpu_set_t set = CpuSet(cpus);
    for (const pid_t thread : ThreadsOf(pid)) sched_setaffinity(thread, sizeof set, &set);
}

// The child of this process running the named program (the test support starts Redis without telling its
// process id); 0 when there is none.
pid_t ChildNamed(const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ProcessTree::ReadFile("/proc/" + id + "/stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && stat.substr(open + 1, close - open - 1) == name) return std::atoi(id.c_str());
    }
    return 0;
}

// The processor time of this process's own threads (the players), without its children's.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int CountInFile(const std::string& path, const std::string& text) {
    std::ifstream file(path);
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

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

// PostgreSQL where it is installed, as scripts/cluster does, unless QUILLA_BENCH_STORE=sqlite: on one SQLite
// file the nodes' writers take the file's one write lock in turn, and a node whose fees wait for it starts
// its tables seconds late while the others play, so the runs measure that lock rather than the nodes.
bool IsPostgresStore() {
    const char* store = std::getenv("QUILLA_BENCH_STORE");
    if (store && *store) return std::string(store) == "postgresql";
    std::error_code error;
    return std::filesystem::exists("/usr/lib/postgresql", error);
}

// The store the nodes share: one SQLite file, or a private PostgreSQL server on CPUs of its own (its
// processes start on the CPUs of the one that starts them).
class SharedStore {
public:
    SharedStore(const server::testing::TemporaryFolder& folder, const CpuPlan& plan) {
        if (!IsPostgresStore()) {
            address_ = folder.Path() + "/quilla.db";
            return;
        }
        const cpu_set_t storeSet = CpuSet(plan.StoreCpus());
        sched_setaffinity(0, sizeof storeSet, &storeSet);
        std::string error;
        postgres_ = testsupport::PostgresCluster::Start({true, 400}, error);
        if (!postgres_ || !postgres_->CreateDatabase("quilla", error)) throw std::runtime_error("PostgreSQL: " + error);
        address_ = postgres_->Address("quilla");
        dataFolder_ = folder.Path() + "/data";
    }
    const std::string& Address() const { return address_; }
    // What a node needs beside --db: the folder of the shared key file and photos, which a PostgreSQL
    // address does not name.
    std::vector<std::string> NodeArguments() const {
        std::vector<std::string> arguments{"--db", address_};
        if (!dataFolder_.empty()) arguments.insert(arguments.end(), {"--data-folder", dataFolder_});
        return arguments;
    }
    // The server's processes and its backends: everything below the process named in its pid file.
    double CpuSeconds() const {
        if (!postgres_) return 0;
        const std::string pidFile = ProcessTree::ReadFile(postgres_->Folder() + "/data/postmaster.pid");
        const pid_t server = std::atoi(pidFile.c_str());
        return server > 0 ? ProcessTree(server).CpuSeconds() : 0;
    }

private:
    std::unique_ptr<testsupport::PostgresCluster> postgres_;
    std::string address_;
    std::string dataFolder_;
};

std::string NodeLog(const server::testing::TemporaryFolder& folder, int node) {
    return folder.Path() + "/node-" + std::to_string(node) + ".log";
}

bool WaitUntilAccepting(PinnedProgram& program, int port) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (Accepts(port)) return true;
        if (!program.IsRunning()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// One run's figures: the load's, and how busy each part kept its CPUs during play.
struct ClusterRun {
    RelayLoadResult load;
    std::vector<double> nodeBusy;
    double proxyBusy = 0;
    double redisBusy = 0;
    double storeBusy = 0;
    double playersBusy = 0;
    int proxyThreads = 0;
    int playerThreads = 0;
    int routedPlayers = 0;
};

// The processor seconds of each part at one moment.
struct CpuReading {
    std::chrono::steady_clock::time_point at;
    std::vector<double> nodes;
    double proxy = 0;
    double redis = 0;
    double store = 0;
    double players = 0;
};

CpuReading ReadCpu(const std::vector<std::unique_ptr<PinnedProgram>>& servers, const PinnedProgram& proxy, pid_t redis,
                   const SharedStore& store) {
    CpuReading reading;
    reading.at = std::chrono::steady_clock::now();
    for (const auto& server : servers) reading.nodes.push_back(ProcessTree(server->Pid()).CpuSeconds());
    reading.proxy = ProcessTree(proxy.Pid()).CpuSeconds();
    reading.redis = redis > 0 ? ProcessTree(redis).CpuSeconds() : 0;
    reading.store = store.CpuSeconds();
    reading.players = OwnCpuSeconds();
    return reading;
}

std::vector<std::string> NodeCommand(const SharedStore& store, int web, int game, const std::string& redis, int node) {
    std::vector<std::string> command{QUILLA_SERVER_PROGRAM};
    const auto add = [&command](std::initializer_list<std::string> parts) {
        command.insert(command.end(), parts.begin(), parts.end());
    };
    for (const auto& argument : store.NodeArguments()) command.push_back(argument);
    add({"--http-port", std::to_string(web), "--game-port", std::to_string(game), "--threads", "1"});
    add({"--table-wait", "2", "--turn-seconds", "60", "--bot-delay", "0", "--turn-pause", "0"});
    add({"--event-rate", "1000000", "--redis", redis, "--node-id", "node-" + std::to_string(node)});
    return command;
}

ClusterRun RunCluster(int nodes, int tables, const CpuPlan& plan) {
    server::testing::TemporaryFolder folder;
    const SharedStore store(folder, plan);
    const Players players = MakeAccounts(store.Address(), 4 * tables);
    testsupport::RedisServer redis;
    if (!redis.StartError().empty()) throw std::runtime_error(redis.StartError());
    const pid_t redisPid = ChildNamed("redis-server");
    if (redisPid > 0) PinProcess(redisPid, plan.RedisCpus());
    std::vector<std::unique_ptr<PinnedProgram>> servers;
    std::string nodePorts;
    for (int node = 0; node < nodes; ++node) {
        const int web = FreePort();
        const int game = FreePort();
        servers.push_back(std::make_unique<PinnedProgram>(CpuList(plan.NodeCpus(node)), NodeLog(folder, node),
                                                          NodeCommand(store, web, game, redis.SocketPath(), node)));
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
    PinnedProgram proxy(CpuList(plan.ProxyCpus()), folder.Path() + "/haproxy.log", {"haproxy", "-db", "-f", config});
    if (!WaitUntilAccepting(proxy, proxyGame)) throw std::runtime_error("the proxy did not start");
    const cpu_set_t playerSet = CpuSet(plan.PlayerCpus());
    sched_setaffinity(0, sizeof playerSet, &playerSet);
    RelayLoadOptions options;
    options.ports = {static_cast<std::uint16_t>(proxyGame)};
    options.tokens = players.tokens;
    options.userIds = players.userIds;
    options.threads = NumberFromEnvironment("QUILLA_BENCH_PLAYER_THREADS", static_cast<int>(plan.PlayerCpus().size()));
    // How busy each part was at full load, when there was such a stretch; otherwise over the whole play.
    CpuReading first;
    CpuReading last;
    bool isFullLoadRead = false;
    ClusterRun run;
    run.load = RelayLoadClient::Run(options, {[&] { first = ReadCpu(servers, proxy, redisPid, store); },
                                              {},
                                              [&] { first = ReadCpu(servers, proxy, redisPid, store); },
                                              [&] {
                                                  last = ReadCpu(servers, proxy, redisPid, store);
                                                  isFullLoadRead = true;
                                              }});
    if (!isFullLoadRead) last = ReadCpu(servers, proxy, redisPid, store);
    const double seconds = std::max(1e-3, std::chrono::duration<double>(last.at - first.at).count());
    for (int node = 0; node < nodes; ++node) {
        run.nodeBusy.push_back((last.nodes[node] - first.nodes[node]) / seconds);
        run.routedPlayers += CountInFile(NodeLog(folder, node), " plays at node ");
    }
    run.proxyBusy = (last.proxy - first.proxy) / seconds;
    run.redisBusy = (last.redis - first.redis) / seconds;
    run.storeBusy = (last.store - first.store) / seconds;
    run.playersBusy = (last.players - first.players) / seconds;
    run.proxyThreads = static_cast<int>(ThreadsOf(proxy.Pid()).size());
    run.playerThreads = options.threads;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }
double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// One line per run on standard error, so that every run's figures can be quoted, not only the medians.
void Describe(int round, int nodes, const ClusterRun& run) {
    std::ostringstream line;
    line.precision(3);
    line << "round " << round << ", " << nodes << " node(s): " << run.load.EventsPerSecond() / 1000
         << "k events/s, at full load " << run.load.FullLoadEventsPerSecond() / 1000 << "k over "
         << run.load.fullLoadSeconds << " s; busy CPUs: nodes";
    for (const double busy : run.nodeBusy) line << " " << busy;
    line << ", proxy " << run.proxyBusy << ", Redis " << run.redisBusy << ", players " << run.playersBusy;
    if (IsPostgresStore()) line << ", store " << run.storeBusy;
    line << "; " << run.routedPlayers << " players routed to another node\n";
    std::cerr << line.str();
}

// The medians over the rounds of one cluster size; the full-load figures over the rounds that had such a
// stretch (the counter of rounds says how many).
void Report(benchmark::State& state, int nodes, const std::vector<ClusterRun>& runs) {
    std::map<std::string, std::vector<double>> figures;
    for (const auto& run : runs) {
        figures["events_per_s"].push_back(run.load.EventsPerSecond());
        if (run.load.fullLoadSeconds > 0) {
            figures["full_load_events_per_s"].push_back(run.load.FullLoadEventsPerSecond());
            figures["full_load_s"].push_back(run.load.fullLoadSeconds);
        }
        figures["play_s"].push_back(run.load.playSeconds);
        figures["p99_us"].push_back(run.load.p99Microseconds);
        figures["node_busy_max"].push_back(Max(run.nodeBusy));
        figures["node_busy_min"].push_back(Min(run.nodeBusy));
        figures["proxy_busy"].push_back(run.proxyBusy);
        figures["redis_busy"].push_back(run.redisBusy);
        if (IsPostgresStore()) figures["store_busy"].push_back(run.storeBusy);
        figures["players_busy"].push_back(run.playersBusy);
        figures["routed_players"].push_back(run.routedPlayers);
    }
    const std::string prefix = "nodes" + std::to_string(nodes) + "_";
    for (const auto& [name, values] : figures) state.counters[prefix + name] = Median(values);
    state.counters[prefix + "full_load_rounds"] = static_cast<double>(figures["full_load_events_per_s"].size());
}

void ReportPlan(benchmark::State& state, const CpuPlan& plan, const ClusterRun& run, int rounds) {
    state.counters["node_cpus"] = static_cast<double>(plan.NodeCpus(0).size());
    state.counters["proxy_cpus"] = static_cast<double>(plan.ProxyCpus().size());
    state.counters["proxy_threads"] = run.proxyThreads;
    state.counters["redis_cpus"] = static_cast<double>(plan.RedisCpus().size());
    state.counters["store_cpus"] = static_cast<double>(plan.StoreCpus().size());
    state.counters["store_is_postgresql"] = IsPostgresStore() ? 1 : 0;
    state.counters["player_cpus"] = static_cast<double>(plan.PlayerCpus().size());
    state.counters["player_threads"] = run.playerThreads;
    state.counters["cpus_shared"] = plan.IsShared() ? 1 : 0;
    state.counters["machine_cpus"] = Cpus();
    state.counters["rounds"] = rounds;
}

// The median of each size's figure over the median of one node's.
void ReportRatios(benchmark::State& state, const std::string& figure) {
    const double one = state.counters["nodes1_" + figure];
    if (one <= 0) return;
    const std::string name = figure == "events_per_s" ? "ratio" : "full_load_ratio";
    for (int nodes = 2; nodes <= kMostNodes; ++nodes)
        state.counters[name + "_" + std::to_string(nodes) + "_to_1"] =
            state.counters["nodes" + std::to_string(nodes) + "_" + figure] / one;
}

// QUILLA_BENCH_ROUNDS rounds (3), each running 1, 2 and 3 nodes in turn, so that the machine's other work
// weighs on every size alike; the counters are medians over the rounds.
void BM_RelayThroughProxyOnOneTwoAndThreeNodes(benchmark::State& state) {
    const int tables = NumberFromEnvironment("QUILLA_BENCH_TABLES", 250);
    const int rounds = NumberFromEnvironment("QUILLA_BENCH_ROUNDS", 3);
    const CpuPlan plan(IsPostgresStore());
    for (auto _ : state) {
        std::vector<std::vector<ClusterRun>> runs(kMostNodes + 1);
        for (int round = 1; round <= rounds; ++round) {
            for (int nodes = 1; nodes <= kMostNodes; ++nodes) {
                ClusterRun run = RunCluster(nodes, tables, plan);
                if (!run.load.isComplete) {
                    state.SkipWithError(
                        (std::to_string(nodes) + " nodes: incomplete run: " + run.load.failure).c_str());
                    return;
                }
                Describe(round, nodes, run);
                runs[nodes].push_back(std::move(run));
            }
        }
        for (int nodes = 1; nodes <= kMostNodes; ++nodes) Report(state, nodes, runs[nodes]);
        ReportPlan(state, plan, runs[1].front(), rounds);
        ReportRatios(state, "events_per_s");
        ReportRatios(state, "full_load_events_per_s");
    }
}
BENCHMARK(BM_RelayThroughProxyOnOneTwoAndThreeNodes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
