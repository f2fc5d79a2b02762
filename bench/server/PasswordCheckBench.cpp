// What a refused password costs when the name tried has an account with a password and when it has none:
// both are one Argon2id verification, so the ratio of their times stays near 1 and the time of a refusal
// tells nothing about which names have accounts. The two kinds alternate within each iteration, so that
// the machine's other work weighs on both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "server/auth/PasswordHasher.h"
#include "server/auth/PasswordVerifier.h"
#include "server/auth/Secrets.h"

namespace server::bench {
namespace {

template <typename Check>
double SecondsOf(Check check) {
    const auto start = std::chrono::steady_clock::now();
    check();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RefusalWithoutAccountAgainstWrongPassword(benchmark::State& state) {
    if (!auth::Secrets::Initialise()) std::abort();
    const auth::PasswordVerifier verifier;
    const std::optional<std::string> accountsHash = auth::PasswordHasher::Hash("the-right-password");
    // The first check makes the dummy hash; it is not what a try costs afterwards.
    benchmark::DoNotOptimize(verifier.Matches(std::nullopt, "warm-up"));
    double wrongPassword = 0;
    double withoutAccount = 0;
    for (auto _ : state) {
        wrongPassword += SecondsOf([&] { benchmark::DoNotOptimize(verifier.Matches(accountsHash, "a-guess")); });
        withoutAccount += SecondsOf([&] { benchmark::DoNotOptimize(verifier.Matches(std::nullopt, "a-guess")); });
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["wrong_password_ms"] = wrongPassword * 1000 / iterations;
    state.counters["without_account_ms"] = withoutAccount * 1000 / iterations;
    state.counters["without_account_to_wrong"] = withoutAccount / wrongPassword;
}

BENCHMARK(BM_RefusalWithoutAccountAgainstWrongPassword)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace server::bench

BENCHMARK_MAIN();
