/*
 * Starts the game, runs its main loop and takes it down again. Run opens the back end first, then
 * the settings and stored data, then the engine, because each step uses what the one before it
 * made. From there control goes to one of three loops: a simulation, a headless run on the virtual
 * clock, or a windowed run paced by real time. The destructor takes the parts down in a fixed
 * order and also copes with a start that stopped half way.
 */
#include "app/Application.h"

#include "app/AutomationDriver.h"
#include "app/GameComponents.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "match/PracticeSimulation.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/SceneRenderer.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "services/ServicesRuntime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <random>
#include <thread>

namespace {

// The shortest time one pass of the windowed loop takes.
constexpr double FrameSeconds = 1.0 / 60.0;

}  // namespace

Application::Application(AppOptions options) : options_(std::move(options)) {}

// Members are null when the start failed early, hence the test before the quit call. The engine
// was built on the scheduler, the random source and the back end's audio, and the scheduler on the
// back end's clock, so the engine goes before them. The preferences close once the game manager is
// gone. random_ is not reset here and lives until the members are destroyed.
Application::~Application() {
    if (gameManager_) gameManager_->OnApplicationQuit();
    services_.reset();
    engine_.reset();
    gameManager_.reset();
    PlayerPrefsData::Close();
    scheduler_.reset();
    backend_.reset();
    std::error_code ignored;
    // Done last, after the preferences stored in the folder are closed. The error_code overload
    // reports a failed removal there instead of throwing out of the destructor.
    if (!simulationFolder_.empty()) std::filesystem::remove_all(simulationFolder_, ignored);
}

bool Application::OpenBackend() {
    if (options_.headless) {
        backend_ = std::make_unique<platform::HeadlessBackend>(options_.windowWidth, options_.windowHeight);
        return true;
    }
    std::string error;
    backend_ = platform::SdlBackend::Open(options_.windowWidth, options_.windowHeight, error);
    if (backend_) return true;
    std::cerr << "quilla-ludo: no display to open the game window on (" << error
              << "); start it under xvfb-run (xvfb-run scripts/run) or pass --headless\n";
    return false;
}

// Each NAME=VALUE goes to the settings that know the name: the service settings (time-outs, outside
// accounts) or the address settings, which refuse a name nobody knows.
std::string Application::ConfigureSettings() {
    // Sorts the --set entries by name, keeping their order within each group. The parser has
    // already made sure that every entry contains an equals sign. Both Configure calls run even
    // with no entries, since they are also given the process environment.
    std::vector<std::string> names = ServiceSettings::Names();
    std::vector<std::string> addressSettings, serviceSettings;
    for (const std::string& entry : options_.settings) {
        std::string name = entry.substr(0, entry.find('='));
        bool isService = std::find(names.begin(), names.end(), name) != names.end();
        (isService ? serviceSettings : addressSettings).push_back(entry);
    }
    std::string error = GameConstant::Configure(addressSettings, platform::DataFolder::ProcessEnvironment);
    if (!error.empty()) return error;
    return serviceSettings_.Configure(serviceSettings, platform::DataFolder::ProcessEnvironment);
}

bool Application::OpenStorage() {
    // Settings come first, so a wrong name ends the start before a data folder is prepared.
    std::string error = ConfigureSettings();
    if (!error.empty()) {
        std::cerr << "quilla-ludo: " << error << "\n";
        return false;
    }
    platform::DataFolderResult folder = platform::DataFolder::Prepare(options_.dataDir);
    if (!folder.ok()) {
        std::cerr << "quilla-ludo: " << folder.error << "\n";
        return false;
    }
    dataFolder_ = folder.path;
    error = PlayerPrefsData::Open(folder.path);
    if (!error.empty()) {
        std::cerr << "quilla-ludo: cannot open the stored preferences: " << error << "\n";
        return false;
    }
    return true;
}

bool Application::BuildEngine() {
    std::uint64_t seed = options_.seed.value_or(std::random_device{}());
    // Stores the seed in use back into the options, so that RunSimulation works from the same one
    // and a run started without --seed can be repeated from the logged number.
    options_.seed = seed;
    random_ = std::make_unique<platform::Random>(seed);
    scheduler_ = std::make_unique<platform::Scheduler>(backend_->GetClock());
    std::string error;
    platform::Assets assets = platform::Assets::Load(
        QUILLA_GENERATED_ASSETS_DIR, {QUILLA_SOURCE_ASSETS_DIR "/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"},
        &error);
    if (!error.empty()) {
        platform::LogError("the game's pictures and sounds are missing (" + error + "); build with scripts/build");
        return false;
    }
    engine_ = std::make_unique<platform::Engine>(*scheduler_, *random_, std::move(assets), backend_->GetAudio());
    engine_->SetBackend(backend_.get());
    RegisterGameComponents(engine_->Components());
    gameManager_ = std::make_unique<GlobalGameManager>(*engine_);
    // A simulation plays on the device alone: it needs no web client, analytics or Facebook.
    if (!options_.simulate) services_ = std::make_unique<ServicesRuntime>(*engine_, serviceSettings_, dataFolder_);
    platform::LogInfo("seed " + std::to_string(seed));
    return true;
}

bool Application::ShowFirstScene() { return GlobalGameManager::instance->StartRunning(); }

// Draws the stage afresh before saving, so the picture shows its present state. A failed save is
// logged and leaves the exit status alone.
void Application::SaveScreenshotIfAsked() {
    if (options_.screenshot.empty()) return;
    platform::Renderer* renderer = backend_->GetRenderer();
    if (!renderer) return;
    platform::RenderStage(engine_->GetStage(), *renderer, scheduler_->NowSeconds());
    std::string error;
    if (!renderer->SavePng(options_.screenshot, error)) platform::LogError(error);
}

int Application::RunHeadless(std::istream& commands, std::ostream& answers) {
    scheduler_->Advance(0);
    if (options_.automation) {
        AutomationDriver driver(*engine_, *backend_, answers);
        driver.StartReading(commands);
        // RunNextCommand blocks until a line comes, so virtual time moves only as the commands
        // ask. The loop ends on a quit or when the input has ended and its last line has been
        // answered.
        while (!backend_->QuitRequested() && driver.RunNextCommand()) {}
    } else {
        // Without --duration a headless run lasts five virtual seconds.
        scheduler_->Advance(options_.duration.value_or(5.0));
    }
    SaveScreenshotIfAsked();
    return 0;
}

// One pass takes input, runs waiting commands, advances the game, draws, and presents. Input and
// commands come before RunFrame, so the frame drawn in the same pass already shows their effect.
int Application::RunWindowed(std::istream& commands, std::ostream& answers) {
    std::unique_ptr<AutomationDriver> driver;
    if (options_.automation) {
        driver = std::make_unique<AutomationDriver>(*engine_, *backend_, answers);
        driver->StartReading(commands);
    }
    auto started = std::chrono::steady_clock::now();
    while (!backend_->QuitRequested()) {
        auto frameStart = std::chrono::steady_clock::now();
        backend_->PumpEvents(engine_->Input());
        // Takes just the lines that have arrived; blocking here would freeze the window.
        if (driver) driver->RunPendingCommands();
        scheduler_->RunFrame();
        if (platform::Renderer* renderer = backend_->GetRenderer()) {
            platform::RenderStage(engine_->GetStage(), *renderer, scheduler_->NowSeconds());
        }
        // Measured in real time from the start of the loop, not by the scheduler's clock.
        std::chrono::duration<double> running = std::chrono::steady_clock::now() - started;
        if (options_.duration && running.count() >= *options_.duration) {
            SaveScreenshotIfAsked();
            backend_->RequestQuit();
        }
        backend_->Present();
        // Vertical sync may be missing (a virtual display): never spin faster than the frame rate.
        auto next = frameStart + std::chrono::duration<double>(FrameSeconds);
        // Counted from this pass's own start: a pass that took longer than a frame does not sleep,
        // and the lost time is not made up by shorter ones later.
        std::this_thread::sleep_until(next);
    }
    return 0;
}

// Has to run before OpenBackend and OpenStorage, which read the two options it sets. It replaces a
// folder given with --data-dir.
bool Application::PrepareSimulation() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-simulate-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the six X characters, so pattern
    // holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "quilla-ludo: cannot make a folder for the simulation in "
                  << std::filesystem::temp_directory_path() << "\n";
        return false;
    }
    simulationFolder_ = pattern;
    options_.dataDir = simulationFolder_;
    options_.headless = true;
    return true;
}

namespace {

// Writes the figures as one JSON object or as lines of text. The failure members are present in
// the JSON only when a match failed; the text form leaves the failure to the message RunSimulation
// prints.
void PrintSimulationReport(const SimulationReport& report, std::uint64_t seed, bool isJson, std::ostream& out) {
    if (isJson) {
        platform::Json figures{{"matchesPlayed", report.matchesPlayed},
                               {"meanTurnsPerMatch", report.MeanTurns()},
                               {"winsPerSeat", report.winsPerSeat},
                               {"sixFraction", report.SixFraction()},
                               {"longestSixRun", report.longestSixRun},
                               {"longestSixRunSeed", report.longestSixRunSeed},
                               {"matchesPerSecond", report.MatchesPerSecond()},
                               {"seed", seed}};
        if (report.failedSeed) {
            figures["failedSeed"] = *report.failedSeed;
            figures["failure"] = report.failure;
        }
        out << platform::WriteJson(figures) << "\n";
        return;
    }
    // fixed and setprecision stay in force on the stream, so the precision is set again where it
    // changes: a mean of 81.25 shows one decimal, a fraction of 1/6 shows as 0.1667.
    out << "matches played: " << report.matchesPlayed << "\n"
        << std::fixed << std::setprecision(1) << "mean turns per match: " << report.MeanTurns() << "\n"
        << "wins per seat:";
    for (std::size_t seat = 0; seat < report.winsPerSeat.size(); ++seat)
        out << " " << seat << "=" << report.winsPerSeat[seat];
    out << "\n"
        << std::setprecision(4) << "fraction of sixes: " << report.SixFraction() << "\n"
        << "longest run of sixes by one seat: " << report.longestSixRun << " (match seed " << report.longestSixRunSeed
        << ")\n"
        << std::setprecision(1) << "matches per second: " << report.MatchesPerSecond() << "\n";
}

}  // namespace

// Needs options_.simulate to be set, which Run checks before calling it. Returns 1 when a match
// failed, and prints on standard error the command that replays that one match from its own seed.
int Application::RunSimulation(std::ostream& out) {
    SimulationSettings settings;
    settings.matches = *options_.simulate;
    settings.numberOfPlayers = options_.players.value_or(4);
    settings.seed = options_.seed.value_or(1);
    scheduler_->Advance(0);
    SimulationReport report = PracticeSimulation(*engine_, *gameManager_).Run(settings);
    PrintSimulationReport(report, settings.seed, options_.json, out);
    if (!report.failedSeed) return 0;
    std::cerr << "quilla-ludo: " << report.failure << "; replay it with --simulate 1 --players "
              << settings.numberOfPlayers << " --seed " << *report.failedSeed << "\n";
    return 1;
}

// The status tells the caller which step failed: 2 for the back end, 1 for the others. A
// simulation shows no first scene and uses the answers stream for its report.
int Application::Run(std::istream& commands, std::ostream& answers) {
    if (options_.verbose) platform::SetLogThreshold(platform::LogLevel::Debug);
    if (options_.simulate && !PrepareSimulation()) return 1;
    if (!OpenBackend()) return 2;
    // The conditional applies to both calls together: RunSimulation runs when storage and engine
    // are both ready, otherwise the status is 1.
    if (options_.simulate) return OpenStorage() && BuildEngine() ? RunSimulation(answers) : 1;
    if (!OpenStorage() || !BuildEngine() || !ShowFirstScene()) return 1;
    return backend_->IsHeadless() ? RunHeadless(commands, answers) : RunWindowed(commands, answers);
}
