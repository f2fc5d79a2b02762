/*
 * Plays whole matches on the virtual clock, one seed after another, and sums up their figures. For
 * each match the random source and the match details are reset, the scene is loaded and told to
 * play itself, and the clock advances in fixed steps until the manager reports the end or a limit
 * is passed. Turns and rolls arrive as observer calls during those steps and are counted in match_
 * and sixRuns_, which must be cleared beforehand. A match that fails adds nothing to the totals.
 */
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

// The first match that fails ends the run, and the report keeps those played before it. With seed
// 7 and three matches, the seeds are 7, 8 and 9.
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
    // The colour follows from the seed too, so a match replayed alone gets the colour it had
    // within the run.
    matchDetails.userChoosenColor =
        BoardColorFromNumber(static_cast<long long>(seed % BoardColorCount)).value_or(BoardColors::BLUE);
    match_ = SimulatedMatch{};
    match_.seed = seed;
    sixRuns_ = {};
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
        // Turns are compared only after a whole step, so a turn's start is dated up to 5 virtual
        // seconds late.
        if (match_.turns != turnsSeen) {
            turnsSeen = match_.turns;
            lastTurnAt = scheduler.NowSeconds();
        }
        std::string failure;
        if (match_.turns > limits.turnCap)
            failure = "the match did not end within " + std::to_string(limits.turnCap) + " turns";
        if (scheduler.NowSeconds() - lastTurnAt > limits.stallSeconds) {
            failure = "the match stalled: no turn started for " +
                      std::to_string(static_cast<int>(limits.stallSeconds)) + " s after turn " +
                      std::to_string(match_.turns);
        }
        if (failure.empty()) continue;
        manager->SetObserver(nullptr);
        report.failedSeed = seed;
        report.failure = failure;
        return false;
    }
    // Detached on success as on failure, so that nothing after this point can change the counts.
    manager->SetObserver(nullptr);
    match_.winnerSeat = WinnerSeat();
    AddMatch(match_, report);
    return true;
}

int PracticeSimulation::WinnerSeat() const {
    const std::vector<std::string>& winners = game_.GetMatchDetails().winnersList;
    PlayerScript* winner = winners.empty() || !InGameManager::instance
                               ? nullptr
                               : InGameManager::instance->GetPlayerObject(winners.front());
    return winner ? winner->SeatIndex() : -1;
}

void PracticeSimulation::AddMatch(const SimulatedMatch& match, SimulationReport& report) {
    report.matches.push_back(match);
    ++report.matchesPlayed;
    report.turns += match.turns;
    report.rolls += match.rolls;
    report.sixes += match.sixes;
    // The strict comparison keeps the earliest seed on a tie: runs of 3, 4 and 4 from seeds 1, 2
    // and 3 report seed 2.
    if (match.longestSixRun > report.longestSixRun) {
        report.longestSixRun = match.longestSixRun;
        report.longestSixRunSeed = match.seed;
    }
    if (match.winnerSeat >= 0) ++report.winsPerSeat[static_cast<std::size_t>(match.winnerSeat)];
}

void PracticeSimulation::OnTurnStarted(const PlayerScript&) { ++match_.turns; }

// Runs are kept per seat, so another seat's roll does not break one: seat 0 rolling six, seat 1
// three, then seat 0 six gives a run of 2.
void PracticeSimulation::OnDiceRolled(const PlayerScript& player, DiceNumber diceNumber) {
    ++match_.rolls;
    std::size_t seat = static_cast<std::size_t>(player.SeatIndex()) % sixRuns_.size();
    if (diceNumber != DiceNumber::SIX) {
        sixRuns_[seat] = 0;
        return;
    }
    ++match_.sixes;
    match_.longestSixRun = std::max(match_.longestSixRun, ++sixRuns_[seat]);
}
