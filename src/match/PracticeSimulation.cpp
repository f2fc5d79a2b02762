#include "match/PracticeSimulation.h"

#include "core/GlobalGameManager.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "platform/Engine.h"

#include <algorithm>
#include <chrono>

namespace {

// How much virtual time passes between two looks at the match.
constexpr double StepSeconds = 5.0;

}  // namespace

SimulationReport PracticeSimulation::Run(const SimulationSettings& settings) {
    SimulationReport report;
    auto started = std::chrono::steady_clock::now();
    for (int match = 0; match < settings.matches; ++match) {
        if (!PlayMatch(settings.numberOfPlayers, settings.seed + static_cast<std::uint64_t>(match), settings, report))
            break;
    }
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

void PracticeSimulation::PrepareMatch(int numberOfPlayers, std::uint64_t seed) {
    engine_.GetRandom() = platform::Random(seed);
    MatchDetails& matchDetails = game_.GetMatchDetails();
    matchDetails = MatchDetails{};
    matchDetails.gameMode = GameMode::OFFLINE;
    matchDetails.numberOfPlayers = numberOfPlayers;
    matchDetails.userChoosenColor =
        BoardColorFromNumber(static_cast<long long>(seed % BoardColorCount)).value_or(BoardColors::BLUE);
    turns_ = rolls_ = sixes_ = 0;
    sixRuns_ = {};
    longestSixRun_ = 0;
}

bool PracticeSimulation::PlayMatch(int numberOfPlayers, std::uint64_t seed, const SimulationSettings& limits,
                                   SimulationReport& report) {
    PrepareMatch(numberOfPlayers, seed);
    InGameManager* manager = game_.LoadScene(GameScenes::InGame) ? InGameManager::instance : nullptr;
    if (!manager) {
        report.failedSeed = seed;
        report.failure = "the match scene cannot be built";
        return false;
    }
    manager->SetAutoPlay(true);
    manager->SetObserver(this);
    platform::Scheduler& scheduler = engine_.GetScheduler();
    long long turnsSeen = 0;
    double lastTurnAt = scheduler.NowSeconds();
    while (!manager->IsGameEnded()) {
        scheduler.Advance(StepSeconds);
        if (turns_ != turnsSeen) {
            turnsSeen = turns_;
            lastTurnAt = scheduler.NowSeconds();
        }
        std::string failure;
        if (turns_ > limits.turnCap)
            failure = "the match did not end within " + std::to_string(limits.turnCap) + " turns";
        if (scheduler.NowSeconds() - lastTurnAt > limits.stallSeconds) {
            failure = "the match stalled: no turn started for " +
                      std::to_string(static_cast<int>(limits.stallSeconds)) + " s after turn " + std::to_string(turns_);
        }
        if (failure.empty()) continue;
        manager->SetObserver(nullptr);
        report.failedSeed = seed;
        report.failure = failure;
        return false;
    }
    manager->SetObserver(nullptr);
    ++report.matchesPlayed;
    report.turns += turns_;
    report.rolls += rolls_;
    report.sixes += sixes_;
    report.longestSixRun = std::max(report.longestSixRun, longestSixRun_);
    CountWinner(report);
    return true;
}

void PracticeSimulation::CountWinner(SimulationReport& report) const {
    const std::vector<std::string>& winners = game_.GetMatchDetails().winnersList;
    PlayerScript* winner = winners.empty() || !InGameManager::instance
                               ? nullptr
                               : InGameManager::instance->GetPlayerObject(winners.front());
    if (winner) ++report.winsPerSeat[static_cast<std::size_t>(winner->SeatIndex())];
}

void PracticeSimulation::OnTurnStarted(const PlayerScript&) { ++turns_; }

void PracticeSimulation::OnDiceRolled(const PlayerScript& player, DiceNumber diceNumber) {
    ++rolls_;
    std::size_t seat = static_cast<std::size_t>(player.SeatIndex()) % sixRuns_.size();
    if (diceNumber != DiceNumber::SIX) {
        sixRuns_[seat] = 0;
        return;
    }
    ++sixes_;
    longestSixRun_ = std::max(longestSixRun_, ++sixRuns_[seat]);
}
