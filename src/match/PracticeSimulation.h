#pragma once

#include "core/GameEnums.h"
#include "match/MatchObserver.h"
#include "rules/PracticeMatch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}
class GlobalGameManager;

struct SimulationSettings {
    int matches = 1;
    int numberOfPlayers = 4;
    std::uint64_t seed = 1;
    // The rules' cap on a practice match, far beyond the longest match ever measured.
    int turnCap = rules::PracticeMatchSettings::DEFAULT_TURN_CAP;
    // A match in which no turn starts for this long (virtual seconds) has stalled.
    double stallSeconds = 120.0;
};

// The figures of one simulated match, the same whether it is played within a run or alone from its seed.
struct SimulatedMatch {
    std::uint64_t seed = 0;
    long long turns = 0;
    long long rolls = 0;
    long long sixes = 0;
    int longestSixRun = 0;
    // The seat index of the first to finish, -1 when nobody did.
    int winnerSeat = -1;

    friend bool operator==(const SimulatedMatch&, const SimulatedMatch&) = default;
};

struct SimulationReport {
    int matchesPlayed = 0;
    // Every match that ended, in the order played.
    std::vector<SimulatedMatch> matches;
    long long turns = 0;
    // Matches won (first to finish) by each seat index.
    std::array<int, 4> winsPerSeat{};
    long long rolls = 0;
    long long sixes = 0;
    // The most sixes one seat rolled in a row, counting that seat's own rolls.
    int longestSixRun = 0;
    // The seed of the first match with that run, which replays it alone.
    std::uint64_t longestSixRunSeed = 0;
    double wallSeconds = 0;
    // Set when a match did not end: its seed replays it.
    std::optional<std::uint64_t> failedSeed;
    std::string failure;

    double MeanTurns() const { return matchesPlayed == 0 ? 0 : static_cast<double>(turns) / matchesPlayed; }
    double SixFraction() const { return rolls == 0 ? 0 : static_cast<double>(sixes) / static_cast<double>(rolls); }
    double MatchesPerSecond() const { return wallSeconds <= 0 ? 0 : matchesPlayed / wallSeconds; }
};

// Practice matches played to their end by the computer on every seat, the user's too, through the match
// scene and its driver exactly as a real match runs, on the virtual clock: match i replays from seed + i.
class PracticeSimulation final : public MatchObserver {
public:
    // The engine must run on the virtual clock, with the game's components and the application state.
    PracticeSimulation(platform::Engine& engine, GlobalGameManager& game) : engine_(engine), game_(game) {}

    SimulationReport Run(const SimulationSettings& settings);
    // Plays one match; false (with the reason in `report`) when it did not end.
    bool PlayMatch(int numberOfPlayers, std::uint64_t seed, const SimulationSettings& limits, SimulationReport& report);

    void OnTurnStarted(const PlayerScript& player) override;
    void OnDiceRolled(const PlayerScript& player, DiceNumber diceNumber) override;
    void OnMatchDecided() override {}

private:
    void PrepareMatch(int numberOfPlayers, std::uint64_t seed);
    int WinnerSeat() const;
    static void AddMatch(const SimulatedMatch& match, SimulationReport& report);

    platform::Engine& engine_;
    GlobalGameManager& game_;
    SimulatedMatch match_;
    std::array<int, 4> sixRuns_{};
};
