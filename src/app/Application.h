#pragma once

#include "app/AppOptions.h"
#include "services/ServiceSettings.h"

#include <filesystem>
#include <iosfwd>
#include <memory>

namespace platform {
class Backend;
class Engine;
class Random;
class Scheduler;
}  // namespace platform
class AutomationDriver;
class GlobalGameManager;
class ServicesRuntime;

// The game process: picks the back end (window or headless), builds the engine around it, shows the first
// scene and runs the main loop until the player, the automation driver or --duration ends it.
class Application {
public:
    explicit Application(AppOptions options);
    ~Application();

    // The process exit status: 0 after a normal run, 1 when the game could not start, 2 without a display.
    int Run(std::istream& commands, std::ostream& answers);

private:
    [[nodiscard]] bool OpenBackend();
    std::string ConfigureSettings();
    [[nodiscard]] bool OpenStorage();
    bool BuildEngine();
    bool ShowFirstScene();
    int RunHeadless(std::istream& commands, std::ostream& answers);
    int RunWindowed(std::istream& commands, std::ostream& answers);
    // --simulate: headless, in a data folder of its own so the player's records stay untouched.
    bool PrepareSimulation();
    int RunSimulation(std::ostream& out);
    void SaveScreenshotIfAsked();

    AppOptions options_;
    std::unique_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::Random> random_;
    std::unique_ptr<platform::Scheduler> scheduler_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<GlobalGameManager> gameManager_;
    std::unique_ptr<ServicesRuntime> services_;
    ServiceSettings serviceSettings_;
    std::filesystem::path dataFolder_;
    std::filesystem::path simulationFolder_;
};
