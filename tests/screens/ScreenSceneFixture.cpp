#include "ScreenSceneFixture.h"

#include "FakeRegistration.h"
#include "FakeToken.h"
#include "core/PlayerPrefsData.h"
#include "platform/Text.h"
#include "screens/ScreenComponents.h"
#include "screens/ScreenScript.h"

#include <fstream>

namespace {

// The presentation layer's own templates; every other screen is a later part's, and gets a stand-in.
const char* const RealTemplates[] = {
    "scenes/MainMenu",
    "screens/menu/Splash",
    "screens/menu/MainMenu",
    "screens/menu/Message",
    "screens/menu/LoadingScreen",
    "screens/menu/HowToPlay",
    "screens/ingame/Message",
    "screens/ingame/LoadingScreen",
    "screens/shared/MessagePopUp",
    "screens/shared/Loading",
    "match/InGameUi",
};

// The "Ui" child includes match/InGameUi, so this scene depends on CopyRealTemplates having put
// that template in the same folder.
const char* const MatchSceneStandIn = R"({
  "name": "InGameScene", "fill": true,
  "children": [
    {"name": "Board", "size": [1000, 1000], "children": [
      {"name": "TokenA", "position": [-200, 0], "size": [80, 80],
       "components": [{"type": "Collider", "tag": "Tokens", "radius": 40}, {"type": "FakeToken"}]},
      {"name": "TokenB", "position": [200, 0], "size": [80, 80],
       "components": [{"type": "Collider", "tag": "Tokens", "radius": 40}, {"type": "FakeToken"}]},
      {"name": "Square", "position": [0, 300], "size": [80, 80], "components": [{"type": "Collider", "tag": "Board"}]}
    ]},
    {"name": "Ui", "include": "match/InGameUi"}
  ]
})";

// The identity goes inside the ScreenScript object, while extra goes after it in the components
// array and so must be empty or start with a comma. With extra `, {"type": "FakeRegistration"}`
// the array holds two components. SocketMessage alone also gets a child node with a Text
// component.
std::string StandIn(const std::string& name, const std::string& identity, const std::string& extra) {
    return R"({"name": ")" + name + R"(", "fill": true, "components": [{"type": "ScreenScript", )" + identity + "}" +
           extra + "]" +
           (name == "SocketMessage" ? R"(, "children": [{"name": "Text", "components": [{"type": "Text"}]}])" : "") +
           "}";
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // An output stream creates a file but not its folders, and template names such as
    // "screens/menu/Splash" contain folders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// An empty component that SetUp registers under two type names, so that templates naming either
// type can be built without any start-up work being done.
class StartUpStandIn : public platform::Component {};

}  // namespace

void ScreenSceneFixture::SetUp() {
    folder.emplace("screens");
    // The data folder has to exist under the fresh temporary folder before the preference store is
    // opened in it.
    std::filesystem::create_directories(folder->Path() / "data");
    ASSERT_EQ(PlayerPrefsData::Open(folder->Path() / "data"), "");
    CopyRealTemplates();
    WriteStandIns();
    // Installed before the assets load, so that lines logged from there on are collected too. The
    // sink appends to a member of this fixture, so it must not stay installed longer than the
    // fixture lives.
    logSink.emplace([this](platform::LogLevel, std::string_view line) { logs.emplace_back(line); });
    std::string error;
    platform::Assets assets = platform::Assets::Load(QUILLA_GENERATED_ASSETS_DIR, {Templates()}, &error);
    ASSERT_EQ(error, "");
    backend = std::make_unique<platform::HeadlessBackend>(540, 960);
    // The scheduler runs on the backend's clock, and the engine below takes references to the
    // scheduler and the random source, so the order of these constructions matters.
    scheduler = std::make_unique<platform::Scheduler>(backend->GetClock());
    random = std::make_unique<platform::Random>(5);
    engine = std::make_unique<platform::Engine>(*scheduler, *random, std::move(assets), backend->GetAudio());
    engine->SetBackend(backend.get());
    RegisterScreenComponents(engine->Components());
    engine->Components().RegisterPlain<FakeToken>("FakeToken");
    engine->Components().RegisterPlain<FakeRegistration>("FakeRegistration");
    // The scene's start-up comes with the web services; without it the scene shows the main menu after the
    // splash, which is what these tests look at.
    engine->Components().RegisterPlain<StartUpStandIn>("MainMenuStartUp");
    // So does the previous-match check, with the game server.
    engine->Components().RegisterPlain<StartUpStandIn>("CheckPreviousGameStatus");
    game = std::make_unique<GlobalGameManager>(*engine);
}

void ScreenSceneFixture::TearDown() {
    // Scenes go first, while the game manager and the engine still exist. The engine is null when
    // an assertion stopped SetUp early, because TearDown runs even then.
    if (engine) engine->GetStage().RemoveAllScenes();
    // The reverse of the order in SetUp: the manager refers to the engine, the engine to the
    // scheduler and backend, and the scheduler to the backend's clock.
    game.reset();
    engine.reset();
    scheduler.reset();
    backend.reset();
    logSink.reset();
    // The store is closed while its folder is still there, since the folder goes only with the
    // fixture itself.
    PlayerPrefsData::Close();
}

void ScreenSceneFixture::CopyRealTemplates() const {
    const std::filesystem::path source = QUILLA_SOURCE_ASSETS_DIR "/templates";
    for (const char* name : RealTemplates) {
        std::filesystem::path target = Templates() / (std::string(name) + ".json");
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(source / (std::string(name) + ".json"), target);
    }
}

void ScreenSceneFixture::WriteStandIns() const {
    for (int value = 0; value < MainMenuScreenCount; ++value) {
        auto screen = static_cast<MainMenuScreens>(value);
        std::filesystem::path file = Templates() / (MainMenuController::ScreenTemplate(screen) + ".json");
        if (std::filesystem::exists(file)) continue;
        std::string name(MainMenuScreenName(screen));
        std::string extra = screen == MainMenuScreens::Registration ? R"(, {"type": "FakeRegistration"})" : "";
        WriteFile(file, StandIn(name, R"("screenCategory": "MainMenu", "mainMenuScreen": ")" + name + "\"", extra));
    }
    for (int value = 0; value < InGameScreenCount; ++value) {
        auto screen = static_cast<InGameScreens>(value);
        std::filesystem::path file = Templates() / (InGameUiManager::ScreenTemplate(screen) + ".json");
        if (std::filesystem::exists(file)) continue;
        std::string name(InGameScreenName(screen));
        WriteFile(file, StandIn(name, R"("screenCategory": "InGame", "inGameScreens": ")" + name + "\"", ""));
    }
    WriteFile(Templates() / "scenes/InGame.json", MatchSceneStandIn);
}

// Replaces the whole text if the template exists, and otherwise creates it along with its folders.
void ScreenSceneFixture::WriteTemplate(const std::string& name, const std::string& json) {
    WriteFile(Templates() / (name + ".json"), json);
}

void ScreenSceneFixture::RemoveTemplate(const std::string& name) {
    // Removing a name that has no file is no error.
    std::filesystem::remove(Templates() / (name + ".json"));
}

MainMenuController& ScreenSceneFixture::OpenMainMenu(bool withSplash) {
    // Set before the scene loads, so that the choice is in place when the main menu decides what
    // to show first.
    game->ToggleFirstTimeLoadBool(withSplash);
    EXPECT_TRUE(game->LoadScene(GameScenes::MainMenu));
    Advance(0);
    Advance(0);  // the first screen starts at the end of the frame it opened in
    // An ASSERT cannot be used here, as it returns nothing and this method returns a reference.
    EXPECT_NE(MainMenuController::instance, nullptr);
    return *MainMenuController::instance;
}

InGameUiManager& ScreenSceneFixture::OpenMatch(GameMode mode) {
    // The mode is part of the match details and is set before the load, so the match scene starts
    // with it.
    game->GetMatchDetails().gameMode = mode;
    EXPECT_TRUE(game->LoadScene(GameScenes::InGame));
    Advance(0);
    Advance(0);
    EXPECT_NE(InGameUiManager::instance, nullptr);
    return *InGameUiManager::instance;
}

int ScreenSceneFixture::LogLines(const std::string& text) const {
    int count = 0;
    // The comparison adds 0 or 1, so a line that contains the text twice still counts once.
    for (const std::string& line : logs) count += line.find(text) != std::string::npos;
    return count;
}

int ScreenSceneFixture::PlayedCount(const std::string& entry) const {
    int count = 0;
    // Compares the whole entry, unlike LogLines: "music" alone does not count "music Music".
    for (const std::string& played : Played()) count += played == entry;
    return count;
}

std::vector<std::string> ScreenSceneFixture::ScreensIn(ScreenManager& manager, ScreenLayers layer) const {
    std::vector<std::string> names;
    platform::Node* container = manager.LayerNode(layer);
    // A layer without a node gives an empty list, the same answer as a layer without screens.
    if (!container) return names;
    for (const auto& child : container->Children()) {
        auto* screen = child->GetComponent<ScreenScript>();
        // Children without a ScreenScript are skipped, and so are screens already marked as
        // closing, which are still children of the layer at this point.
        if (screen && !screen->IsClosing()) names.emplace_back(ScreenTypeName(screen->GetScreenType()));
    }
    return names;
}
