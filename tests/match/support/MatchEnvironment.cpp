/*
 * Builds the headless game from the bottom up: the backend, the scheduler on its clock, the
 * engine, then the preference store and the application state. Asset and store failures are kept
 * in error_ for the caller to check before use.
 */
#include "MatchEnvironment.h"

#include "app/GameComponents.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "match/InGameManager.h"
#include "platform/headless/HeadlessBackend.h"

MatchEnvironment::MatchEnvironment(const std::filesystem::path& dataFolder, std::uint64_t seed)
    : dataFolder_(dataFolder) {
    backend_ = std::make_unique<platform::HeadlessBackend>(540, 960);
    random_ = std::make_unique<platform::Random>(seed);
    scheduler_ = std::make_unique<platform::Scheduler>(backend_->GetClock());
    platform::Assets assets = platform::Assets::Load(
        QUILLA_GENERATED_ASSETS_DIR, {QUILLA_SOURCE_ASSETS_DIR "/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"},
        &error_);
    engine_ = std::make_unique<platform::Engine>(*scheduler_, *random_, std::move(assets), backend_->GetAudio());
    engine_->SetBackend(backend_.get());
    RegisterGameComponents(engine_->Components());
    // Skipped after an asset error, so that the first failure is the one reported.
    if (error_.empty()) error_ = PlayerPrefsData::Open(dataFolder_);
    game_ = std::make_unique<GlobalGameManager>(*engine_);
}

MatchEnvironment::~MatchEnvironment() {
    // Scenes go while the application state and the engine still exist, and the scheduler runs
    // once without moving the clock before those are destroyed.
    engine_->GetStage().RemoveAllScenes();
    scheduler_->Advance(0);
    game_.reset();
    engine_.reset();
    PlayerPrefsData::Close();
}

InGameManager* MatchEnvironment::StartPracticeMatch(int numberOfPlayers, BoardColors chosenColor) {
    MatchDetails& matchDetails = game_->GetMatchDetails();
    matchDetails.gameMode = GameMode::OFFLINE;
    matchDetails.numberOfPlayers = numberOfPlayers;
    matchDetails.userChoosenColor = chosenColor;
    if (!game_->LoadScene(GameScenes::InGame)) return nullptr;
    return InGameManager::instance;
}

// The engine, its scheduler and the virtual clock are kept, so time runs on across a restart.
void MatchEnvironment::RestartGame() {
    engine_->GetStage().RemoveAllScenes();
    scheduler_->Advance(0);
    game_.reset();
    PlayerPrefsData::Close();
    error_ = PlayerPrefsData::Open(dataFolder_);
    game_ = std::make_unique<GlobalGameManager>(*engine_);
}
