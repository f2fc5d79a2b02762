// How long `quilla-server admin audit` takes on books of 100,000 accounts and 10 million ledger rows, the
// program pinned to CPUs 0 and 1. The goal is under 10 s; `goal_ratio` is the time over 10 s.
//
// The books are written once by the stores the server writes with (deposits through paid orders, operator
// grants, rewards, purchases, withdrawals decided both ways, and tables opened, settled, refunded and left
// running through the table ledger) and kept in the build folder for the next run; a run whose audit does
// not exit with 0 fails. Build it in Release: scripts/build --release.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "server/game/GameSchema.h"
#include "server/game/TableLedger.h"
#include "server/store/AccountStore.h"
#include "server/store/ActivityStore.h"
#include "server/store/CatalogueStore.h"
#include "server/store/Ledger.h"
#include "server/store/OperatorCredits.h"
#include "server/store/PaymentOrderStore.h"
#include "server/store/Schema.h"
#include "server/store/WithdrawalStore.h"

namespace server::bench {
namespace {

constexpr int kAccounts = 100'000;
constexpr std::int64_t kLedgerRows = 10'000'000;
constexpr int kTablesPerTransaction = 5'000;
constexpr double kGoalSeconds = 10.0;
constexpr std::int64_t kNow = 1'800'000'000;

// Books that the stores refuse to write are no books to audit.
void Require(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("the stores refused to ") + what);
}

class BooksBuilder {
public:
    explicit BooksBuilder(const std::string& path) {
        std::string error;
        connection_ = store::Connection::Open(path, store::Durability::Normal, error);
        if (!connection_) throw std::runtime_error(error);
        error = store::Schema::Migrate(*connection_);
        if (error.empty()) error = game::GameSchema::Migrate(*connection_);
        if (!error.empty()) throw std::runtime_error(error);
        connection_->Execute("PRAGMA synchronous = OFF");
    }

    void Build() {
        InBatch([&] {
            for (int i = 0; i < kAccounts; ++i) OpenAccount(i);
        });
        std::int64_t tables = 0;
        while (LedgerRows() < kLedgerRows - 1'000) {
            InBatch([&] {
                for (int i = 0; i < kTablesPerTransaction; ++i) PlayTable(tables++);
                // Some tables stop mid-match: the next start refunds them.
                for (int i = 0; i < 5; ++i) OpenTable(tables++);
                game::TableLedger(*connection_).RefundInterrupted(kNow);
                for (int i = 0; i < 200; ++i) Withdraw();
            });
        }
        InBatch([&] {
            for (int i = 0; i < 20; ++i) OpenTable(tables++);
        });
        connection_->Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }

private:
    template <typename Work>
    void InBatch(Work work) {
        connection_->Execute("BEGIN IMMEDIATE");
        work();
        connection_->Execute("COMMIT");
    }

    std::int64_t LedgerRows() {
        auto query = connection_->Prepare("SELECT COALESCE(MAX(id), 0) FROM ledger");
        return query.Step() ? query.Int(0) : 0;
    }

    std::int64_t RandomAccount() { return accountIds_[random_() % accountIds_.size()]; }

    void OpenAccount(int i) {
        store::NewAccount account;
        account.userName = "player" + std::to_string(i);
        account.mobile = std::to_string(7'000'000'000LL + i);
        account.loginType = "custom";
        account.referralCode = "B" + std::to_string(i);
        account.country = "India";
        account.createdAt = kNow;
        const std::int64_t id = store::AccountStore(*connection_).Create(account);
        accountIds_.push_back(id);
        for (int d = 0; d < 5; ++d) Deposit(id, 20'000, d);
        store::PaymentOrderStore(*connection_)
            .Create(store::PaymentOrder{"C" + std::to_string(id), id, 10'000, "created"}, kNow);
        Require(store::PaymentOrderStore(*connection_).Complete("C" + std::to_string(id), "cancelled", kNow),
                "cancel an order");
        if (!store::OperatorCredits(*connection_).Grant(id, store::Wallet::Bonus, 2'000, "welcome", kNow))
            throw std::runtime_error("grant refused");
        if (store::ActivityStore(*connection_).ClaimSocialReward(id, "facebook", 100, kNow)) {
            store::Ledger(*connection_)
                .Credit(store::LedgerEntry{id, store::Wallet::Bonus, "reward", 100, "facebook", std::nullopt});
        }
        if (i % 2 == 0 && store::Ledger(*connection_).Spend(id, 2'500, "purchase", "dice-neon", std::nullopt)) {
            store::CatalogueStore(*connection_).RecordPurchase(id, "dice-neon", kNow);
        }
    }

    // As the payment page pays an order.
    void Deposit(std::int64_t accountId, std::int64_t paise, int n) {
        const std::string orderId = "D" + std::to_string(accountId) + "x" + std::to_string(n);
        store::PaymentOrderStore orders(*connection_);
        orders.Create(store::PaymentOrder{orderId, accountId, paise, "created"}, kNow);
        Require(orders.Complete(orderId, "paid", kNow), "pay an order");
        store::Ledger(*connection_)
            .Credit(store::LedgerEntry{accountId, store::Wallet::Main, "deposit", paise, orderId, orderId});
    }

    // A table of two players, of one player and three computers, or of three players and a computer.
    game::TableTerms Terms(std::int64_t n, int players) {
        const std::int64_t fee = n % 7 == 0 ? 5'000 : 1'000;
        return game::TableTerms{
            std::to_string(1'000'000'000 + n), "bench", game::TableKind::Public, players, "Classic", fee, 1'000};
    }

    std::vector<std::int64_t> Humans(std::int64_t n, int& players) {
        const int shape = static_cast<int>(n % 10);
        players = shape < 7 ? 2 : 4;
        const int humans = shape < 7 ? 2 : (shape < 9 ? 1 : 3);
        std::vector<std::int64_t> seated;
        while (static_cast<int>(seated.size()) < humans) {
            const std::int64_t id = RandomAccount();
            if (std::find(seated.begin(), seated.end(), id) == seated.end()) seated.push_back(id);
        }
        return seated;
    }

    bool OpenTable(std::int64_t n) {
        int players = 2;
        const auto humans = Humans(n, players);
        return game::TableLedger(*connection_).Open(Terms(n, players), humans, kNow).isOpened;
    }

    void PlayTable(std::int64_t n) {
        int players = 2;
        const auto humans = Humans(n, players);
        const auto terms = Terms(n, players);
        game::TableLedger ledger(*connection_);
        if (!ledger.Open(terms, humans, kNow).isOpened) return;
        // A computer wins one table in three where computers sit.
        const bool computerWins = static_cast<int>(humans.size()) < players && random_() % 3 == 0;
        const std::int64_t winner = computerWins ? 0 : humans[random_() % humans.size()];
        Require(ledger.Settle(terms.tableId, winner, winner ? terms.PrizePaise() : 0, kNow), "settle a table");
    }

    // As the withdrawal request debits the win wallet; the operator approves most, rejects some, leaves a few.
    void Withdraw() {
        const std::int64_t accountId = RandomAccount();
        store::Ledger ledger(*connection_);
        const auto balances = ledger.Read(accountId);
        if (!balances || balances->winPaise < 5'000) return;
        store::WithdrawalStore withdrawals(*connection_);
        store::Withdrawal request;
        request.accountId = accountId;
        request.amountPaise = 5'000;
        request.method = "paytm";
        request.payoutMobile = "9123456789";
        request.createdAt = kNow;
        const std::int64_t id = withdrawals.Create(request);
        Require(ledger.Post(store::LedgerEntry{accountId, store::Wallet::Win, "withdrawal", -5'000, std::to_string(id),
                                               std::nullopt}),
                "debit a withdrawal");
        const int decision = static_cast<int>(random_() % 10);
        if (decision < 7) {
            Require(withdrawals.Decide(id, "approved", "", kNow), "approve a withdrawal");
        } else if (decision < 9) {
            Require(withdrawals.Decide(id, "rejected", "bench", kNow), "reject a withdrawal");
            ledger.Credit(store::LedgerEntry{accountId, store::Wallet::Win, "withdrawal_refund", 5'000,
                                             std::to_string(id), std::nullopt});
        }
    }

    std::unique_ptr<store::Connection> connection_;
    std::vector<std::int64_t> accountIds_;
    std::mt19937_64 random_{20'260'101};
};

// The books, built on the first run: written beside and renamed at the end, so a stopped build starts over.
std::string Books() {
    const std::filesystem::path folder = QUILLA_BENCH_DATA_DIR;
    const std::filesystem::path books = folder / "money-audit-100k-10m.db";
    if (std::filesystem::exists(books)) return books.string();
    std::filesystem::create_directories(folder);
    const std::filesystem::path building = folder / "money-audit-building.db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(building.string() + suffix);
    std::fprintf(stderr, "building %s once (some minutes)\n", books.c_str());
    BooksBuilder(building.string()).Build();
    std::filesystem::rename(building, books);
    return books.string();
}

// Runs the audit on CPUs 0 and 1; its exit status.
int AuditOnTwoCpus(const std::string& books) {
    const pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(0, &cpus);
        CPU_SET(1, &cpus);
        ::sched_setaffinity(0, sizeof cpus, &cpus);
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execl(QUILLA_SERVER_PROGRAM, QUILLA_SERVER_PROGRAM, "admin", "--db", books.c_str(), "audit", nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void BM_MoneyAudit(benchmark::State& state) {
    const std::string books = Books();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int exitCode = AuditOnTwoCpus(books);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (exitCode != 0) {
            state.SkipWithError(("the audit exited with " + std::to_string(exitCode)).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["goal_ratio"] = seconds / kGoalSeconds;
    }
}

BENCHMARK(BM_MoneyAudit)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
