/*
 * Runs the main menu from the splash to the match. Start goes through the splash only when the
 * game was just opened or there is no GlobalGameManager; both ways meet in RunAfterSplashSteps,
 * which hands over to the scene's StartUpSequence or opens the menu itself. Readiness is one
 * stored balance: actions queue until OnMainMenuReady sets it, and run at once afterwards. Screen
 * checks and filling are left to the base class, except for registration, which is handled here.
 */
#include "screens/MainMenuController.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Awaiters.h"
#include "platform/Log.h"
#include "screens/RegistrationScreenHost.h"
#include "screens/StartUpSequence.h"

#include <array>

MainMenuController* MainMenuController::instance = nullptr;

namespace {

// The layers of the values 3 to 7 (Message to FetchingData); every other screen opens on Layer1.
constexpr std::array<ScreenLayers, 5> LayersFromMessage{
    ScreenLayers::Layer3, ScreenLayers::Layer4, ScreenLayers::Layer1, ScreenLayers::Layer1, ScreenLayers::Layer2};

StartUpSequence* StartUpOf(platform::Node& scene) {
    for (const auto& component : scene.Components()) {
        if (auto* startUp = dynamic_cast<StartUpSequence*>(component.get())) return startUp;
    }
    return nullptr;
}

RegistrationScreenHost* RegistrationHostOf(platform::Node& screen) {
    for (const auto& component : screen.Components()) {
        if (auto* host = dynamic_cast<RegistrationScreenHost*>(component.get())) return host;
    }
    return nullptr;
}

}  // namespace

void MainMenuController::Awake() {
    ScreenManager::Awake();
    instance = this;
    // The hook captures this controller, so OnDestroy must clear it before the object goes.
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.showLoginPrompt = [this] { ShowLoginPrompt(); };
}

void MainMenuController::Start() {
    if (GlobalGameManager::instance && !GlobalGameManager::instance->IsGameJustOpened()) {
        RunAfterSplashSteps();
        return;
    }
    GetNode().StartRoutine(ShowSplashThenMainMenu());
}

void MainMenuController::RunAfterSplashSteps() {
    // A StartUpSequence takes over completely: the menu is then neither opened nor reported ready
    // here.
    if (StartUpSequence* startUp = StartUpOf(GetNode())) {
        startUp->RunAfterSplashSteps();
        return;
    }
    ShowScreen(MainMenuScreens::MainMenu);
    OnMainMenuReady(ShownBalance::Stored);
}

void MainMenuController::OnMainMenuReady(ShownBalance balance) {
    // The first report wins: after Stored, a later FromBackEnd changes nothing and runs no action.
    if (readyBalance_) return;
    // Set before the actions run, so an action that calls WhenMainMenuReady is answered at once
    // instead of being queued.
    readyBalance_ = balance;
    // Taken out first, so that an action coming back to this controller never meets the list half walked.
    std::vector<ReadyAction> actions = std::move(waitingForReady_);
    waitingForReady_.clear();
    for (ReadyAction& action : actions) action(balance);
}

void MainMenuController::WhenMainMenuReady(ReadyAction action) {
    if (readyBalance_) {
        action(*readyBalance_);
        return;
    }
    waitingForReady_.push_back(std::move(action));
}

void MainMenuController::OnDestroy() {
    // If another controller has woken since, the instance pointer and the login hook belong to it
    // and must stay.
    if (instance != this) return;
    instance = nullptr;
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.showLoginPrompt = nullptr;
}

platform::Routine MainMenuController::ShowSplashThenMainMenu() {
    ShowScreen(MainMenuScreens::Splash);
    co_await platform::Wait(GameConstant::SPLASH_SCREEN_DELAY);
    DestroyScreen(MainMenuScreens::Splash);
    co_await platform::Wait(GameConstant::NEXT_SCREEN_COME_DELAY);
    RunAfterSplashSteps();
}

void MainMenuController::ShowLoginPrompt() {
    ShowMessage(
        "Please login to continue.", [this] { ShowRegistrionSubScreen(RegistrationScreens::Login); }, nullptr, "Login",
        "Cancel");
}

void MainMenuController::ShowRegistrionSubScreen(RegistrationScreens registrationScreen) {
    ShowScreen(MainMenuScreens::Registration, {registrationScreen});
}

void MainMenuController::DestroyScreen(MainMenuScreens screenName) { CloseLayer(GetScreenLayer(screenName)); }

MainMenuScreens MainMenuController::GetDestroyableScreen() const { return TopScreenOr(MainMenuScreens::MainMenu); }

ScreenLayers MainMenuController::GetScreenLayer(MainMenuScreens screenName) {
    int value = static_cast<int>(screenName);
    int first = static_cast<int>(MainMenuScreens::Message);
    // Message is 3, so value 7 takes index 4, Layer2, while 2 and 8 fall outside the five entries
    // and get Layer1.
    if (value < first || value >= first + static_cast<int>(LayersFromMessage.size())) return ScreenLayers::Layer1;
    return LayersFromMessage[static_cast<std::size_t>(value - first)];
}

std::string MainMenuController::ScreenTemplate(MainMenuScreens screenName) {
    std::string_view name = MainMenuScreenName(screenName);
    // The prefix goes only before a real name, so a nameless value never turns into a bare folder
    // path.
    return name.empty() ? "" : "screens/menu/" + std::string(name);
}

void MainMenuController::LoadInGameScene() { GetNode().StartRoutine(LoadInGameSceneAtEndOfFrame()); }

platform::Routine MainMenuController::LoadInGameSceneAtEndOfFrame() {
    co_await platform::WaitFrame();
    ShowScreen(MainMenuScreens::LoadingScreen);
    // When the load succeeds the loading screen is left up; without a manager or on failure it is
    // closed before the message opens.
    if (GlobalGameManager::instance && GlobalGameManager::instance->LoadScene(GameScenes::InGame)) co_return;
    DestroyScreen(MainMenuScreens::LoadingScreen);
    ShowMessage("The match could not be started. Please try again.", nullptr, "OK");
}

LayerCheck MainMenuController::CheckPreviousScreenStatus(MainMenuScreens screenName) {
    return CloseLayerFor(screenName, true);
}

std::string MainMenuController::CheckOpening(platform::Node& screen, const ScreenType& type,
                                             const ScreenParameters& otherParameters) {
    if (type != ScreenType{MainMenuScreens::Registration})
        return ScreenManager::CheckOpening(screen, type, otherParameters);
    if (!RegistrationHostOf(screen)) return "the registration template carries no registration controller";
    // The size is tested before item 0 is read, since an empty list has no item to inspect.
    if (otherParameters.empty() || !std::holds_alternative<RegistrationScreens>(otherParameters[0])) {
        return "the registration screen needs its sub-screen as item 0";
    }
    return "";
}

void MainMenuController::FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                                          const ScreenParameters& otherParameters) {
    if (type != ScreenType{MainMenuScreens::Registration}) {
        ScreenManager::FillOpenedScreen(screen, type, otherParameters);
        return;
    }
    // Neither the host nor item 0 is tested here: this relies on CheckOpening having accepted the
    // same screen and parameters.
    RegistrationHostOf(screen)->ShowScreen(std::get<RegistrationScreens>(otherParameters[0]));
}
