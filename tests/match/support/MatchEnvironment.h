#pragma once

#include "core/GameEnums.h"
#include "platform/Backend.h"
#include "platform/Engine.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class GlobalGameManager;
class InGameManager;

// A headless game on the virtual clock with the real pictures and templates, every game component, a
// preference store in a folder of its own and the application state: what the match scene needs to run
// as it does in the game. For the match tests and benchmarks.
class MatchEnvironment {
public:
    // `dataFolder` must exist and is left as it is when the environment goes.
    explicit MatchEnvironment(const std::filesystem::path& dataFolder, std::uint64_t seed = 1);
    ~MatchEnvironment();
    MatchEnvironment(const MatchEnvironment&) = delete;
    MatchEnvironment& operator=(const MatchEnvironment&) = delete;

    // Empty when everything is ready, else what went wrong.
    const std::string& Error() const { return error_; }
    platform::Engine& Engine() { return *engine_; }
    platform::Scheduler& Scheduler() { return *scheduler_; }
    platform::Backend& Backend() { return *backend_; }
    GlobalGameManager& Game() { return *game_; }

    // Sets up a practice match for the players in the chosen colour, as the colour selection does (the rest of
    // the match record stays as the caller left it), and loads the match scene; its driver, or nullptr when
    // the scene cannot be built.
    InGameManager* StartPracticeMatch(int numberOfPlayers, BoardColors chosenColor);
    // Closes the store and opens it again, as a restart of the game would, with fresh application state.
    void RestartGame();

private:
    std::unique_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::Random> random_;
    std::unique_ptr<platform::Scheduler> scheduler_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<GlobalGameManager> game_;
    std::filesystem::path dataFolder_;
    std::string error_;
};
