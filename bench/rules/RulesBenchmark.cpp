/*
 * Measures the practice rules at two scales: whole simulated matches for two, three and four
 * players, and the computer opponent's single choice of a token. Both start from fixed seeds, and
 * the table for the single choice is built before timing begins, so runs repeat the same work.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "rules/ComputerOpponent.h"
#include "rules/PracticeMatch.h"
#include "rules/SeededRandomSource.h"
#include "rules/TableState.h"

namespace {

// Whole practice matches with the computer opponent on every seat; items per second = matches per second.
void BM_PracticeMatch(benchmark::State& state) {
    rules::PracticeMatchSettings settings;
    settings.numberOfPlayers = static_cast<int>(state.range(0));
    std::uint64_t seed = 1;
    std::int64_t turns = 0;
    for (auto _ : state) {
        // A new seed for each iteration averages over different matches instead of timing one
        // again and again.
        settings.seed = seed++;
        rules::PracticeMatchResult result = rules::PracticeMatch::Simulate(settings);
        if (result.status != rules::PracticeMatchStatus::Finished) state.SkipWithError("a match did not finish");
        // Summed so that the counter can show turns per match, which tells a slower engine from
        // longer matches.
        turns += result.turns;
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["turns_per_match"] =
        benchmark::Counter(static_cast<double>(turns) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PracticeMatch)->Arg(2)->Arg(3)->Arg(4);

// The opponent's per-roll work on a crowded mid-game table, the inner loop of every simulated turn.
void BM_ChooseMove(benchmark::State& state) {
    rules::TableState table = rules::TableState::ForPlayers(4);
    const int positions[4][4] = {{5, 12, 30, 51}, {3, 20, 33, 0}, {7, 18, 44, 55}, {10, 25, 0, 0}};
    for (int seat = 0; seat < 4; ++seat) {
        for (int tokenId = 0; tokenId < 4; ++tokenId) table.SetTokenPosition({seat, tokenId}, positions[seat][tokenId]);
    }
    const rules::ComputerOpponent opponent;
    rules::SeededRandomSource random(7);
    int diceValue = 1;
    for (auto _ : state) {
        rules::MovableTokensData stats = rules::ComputerOpponent::GetTokenStats(table, 0, diceValue);
        benchmark::DoNotOptimize(opponent.GetBestTokenToMove(stats, table, 0, random));
        // Steps through 1 to 6 and wraps, as 6 % 6 + 1 is 1, so the timing covers each roll
        // equally.
        diceValue = diceValue % 6 + 1;
    }
}
BENCHMARK(BM_ChooseMove);

}  // namespace

BENCHMARK_MAIN();
