#include <benchmark/benchmark.h>

#include "MatchEnvironment.h"
#include "match/PracticeSimulation.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A data folder for the benchmark's preference store, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quilla-match-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whole practice matches through the match scene and its driver on the virtual clock, the computer on every
// seat: the scene is built, seated, played turn by turn with every animation, and ends on the result
// screen. Items per second = matches per second.
void BM_PracticeMatchThroughInGameManager(benchmark::State& state) {
    ScratchFolder folder;
    MatchEnvironment environment(folder.Path());
    if (folder.Path().empty() || !environment.Error().empty()) {
        state.SkipWithError("the game environment could not be set up");
        return;
    }
    environment.Scheduler().Advance(0);
    PracticeSimulation simulation(environment.Engine(), environment.Game());
    SimulationSettings limits;
    int players = static_cast<int>(state.range(0));
    std::uint64_t seed = 1;
    for (auto _ : state) {
        SimulationReport report;
        if (!simulation.PlayMatch(players, seed++, limits, report)) state.SkipWithError(report.failure.c_str());
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PracticeMatchThroughInGameManager)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
