// The same requests on the two stores, as a ratio in one run: quilla-server on SQLite, then on PostgreSQL
// (a private cluster with fsync on, started by the benchmark), the server on two CPUs and PostgreSQL on the
// same two or on two of its own, driven by the bounded keep-alive load client on the other CPUs. The room list reads
// only; durable withdrawals each commit to disk (SQLite's synchronous=FULL, PostgreSQL's synchronous_commit on).
// postgres_to_sqlite above 1 is PostgreSQL serving more per second.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <functional>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/server/LoadClient.h"
#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/PostgresCluster.h"

namespace server::bench {
namespace {

constexpr int kServerCpus = 2;

void PinSelf(int firstCpu, int lastCpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = firstCpu; cpu <= lastCpu; ++cpu) CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The load client on the CPUs after the server's (and the database's, when it has its own).
void PinSelfAwayFromServer(int busyCpus) {
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    if (cpus > busyCpus) PinSelf(busyCpus, cpus - 1);
}

// Where PostgreSQL runs: on the server's two CPUs, or on two of its own (a database machine of its own).
enum class Database { Sqlite, PostgresSharingCpus, PostgresOwnCpus };

// quilla-server on CPUs 0 and 1 with verified accounts holding money, on an SQLite file or on a PostgreSQL
// cluster on those CPUs or on CPUs 2 and 3 (its processes inherit this process's CPUs when it starts).
class StoreServer {
public:
    StoreServer(Database database, int accounts) : process_(folder_.Path() + "/server.log") {
        std::string db = folder_.Path() + "/quilla.db";
        const int busyCpus = database == Database::PostgresOwnCpus ? 2 * kServerCpus : kServerCpus;
        if (database != Database::Sqlite) {
            if (database == Database::PostgresOwnCpus) {
                PinSelf(kServerCpus, 2 * kServerCpus - 1);
            } else {
                PinSelf(0, kServerCpus - 1);
            }
            std::string error;
            cluster_ = testsupport::PostgresCluster::Start({.durable = true, .maxConnections = 100}, error);
            if (!cluster_ || !cluster_->CreateDatabase("bench", error)) {
                PinSelfAwayFromServer(busyCpus);
                error_ = error;
                return;
            }
            db = cluster_->Address("bench");
        }
        PinSelfAwayFromServer(busyCpus);
        process_.SetCpus({0, 1});
        if (!process_.Start({"--db", db, "--data-folder", folder_.Path(), "--http-port", "0", "--threads", "8",
                             "--durability", "full", "--dev-pages"})) {
            error_ = "the server did not start: " + process_.Log();
            return;
        }
        for (int i = 0; i < accounts; ++i) {
            accounts_.push_back(testing::ApiClient(process_.Port()).CreateAccount(std::to_string(9000000901 + i)));
            testing::RunAdmin(db, {"credit", accounts_.back().userId, "win", "10000000"});
        }
    }

    const std::string& Error() const { return error_; }
    std::uint16_t Port() const { return process_.Port(); }
    const std::vector<testing::TestAccount>& Accounts() const { return accounts_; }

private:
    testing::TemporaryFolder folder_;
    std::unique_ptr<testsupport::PostgresCluster> cluster_;
    testing::ServerProcess process_;
    std::vector<testing::TestAccount> accounts_;
    std::string error_;
};

using Load = std::function<LoadResult(const StoreServer&)>;

// The load on SQLite, then on PostgreSQL, with both figures and their ratio; state.range(1) 1 gives
// PostgreSQL two CPUs of its own.
void Compare(benchmark::State& state, int accounts, const Load& load) {
    const Database postgres = state.range(1) == 1 ? Database::PostgresOwnCpus : Database::PostgresSharingCpus;
    for (auto _ : state) {
        LoadResult results[2];
        for (const Database database : {Database::Sqlite, postgres}) {
            const StoreServer server(database, accounts);
            if (!server.Error().empty()) {
                state.SkipWithError(server.Error().c_str());
                return;
            }
            results[database == Database::Sqlite ? 0 : 1] = load(server);
        }
        state.counters["sqlite_per_second"] = results[0].RequestsPerSecond();
        state.counters["postgres_per_second"] = results[1].RequestsPerSecond();
        state.counters["postgres_to_sqlite"] =
            results[0].RequestsPerSecond() > 0 ? results[1].RequestsPerSecond() / results[0].RequestsPerSecond() : 0;
        state.counters["sqlite_p99_us"] = results[0].p99Microseconds;
        state.counters["postgres_p99_us"] = results[1].p99Microseconds;
        state.counters["failures"] = static_cast<double>(results[0].failures + results[1].failures);
    }
}

void BM_GetRoomDetailsPostgresAgainstSqlite(benchmark::State& state) {
    const std::string request = LoadClient::Post("/api/getRoomDetails", "{}", {});
    Compare(state, 1, [&](const StoreServer& server) {
        return LoadClient(server.Port(), 16).Run(60000, [&](std::size_t) { return request; });
    });
}

// 10,000 withdrawals of 50 from 16 connections, spread over state.range(0) accounts: one account is one
// hot row that every withdrawal locks, 16 are players apart. state.range(1) as in Compare.
void BM_DurableWithdrawalsPostgresAgainstSqlite(benchmark::State& state) {
    const int accounts = static_cast<int>(state.range(0));
    Compare(state, accounts, [](const StoreServer& server) {
        std::vector<std::string> bodies;
        std::vector<std::string> auths;
        for (const auto& account : server.Accounts()) {
            bodies.push_back(
                nlohmann::json{{"userId", account.userId}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}}
                    .dump());
            auths.push_back("Authorization: Bearer " + account.token);
        }
        return LoadClient(server.Port(), 16).Run(10000, [&](std::size_t i) {
            const std::size_t account = i % bodies.size();
            return LoadClient::Post("/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount", bodies[account],
                                    {auths[account], "Idempotency-Key: bench-" + std::to_string(i)});
        });
    });
}

BENCHMARK(BM_GetRoomDetailsPostgresAgainstSqlite)
    ->ArgNames({"accounts", "own_cpus"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurableWithdrawalsPostgresAgainstSqlite)
    ->ArgNames({"accounts", "own_cpus"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({16, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
