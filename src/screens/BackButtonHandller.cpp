/*
 * Turns a press of the back key into one action on the top-most screen. Awake subscribes to the
 * key, OnClickOnBackKey chooses the menu or the match branch by the current scene name, and each
 * branch takes its manager's button lock, plays the click and switches on GetDestroyableScreen().
 * A few screens may answer through a BackKeyListener of their own, with a fixed action as the
 * fallback.
 */
#include "screens/BackButtonHandller.h"

#include "core/GlobalGameManager.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/BackKeyListener.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"
#include "screens/MessageScript.h"
#include "screens/SoundManager.h"

namespace {

// Searches only the components of the screen's own node, not its children, and returns the first
// that implements BackKeyListener. A null screen gives nullptr as well, so callers can pass on the
// result of GetScreen unchecked and need just one fallback.
BackKeyListener* ListenerOn(const ScreenScript* screen) {
    if (!screen) return nullptr;
    for (const auto& component : screen->GetNode().Components()) {
        if (auto* listener = dynamic_cast<BackKeyListener*>(component.get())) return listener;
    }
    return nullptr;
}

void PressDefaultButtonOfPopUp() {
    if (MessageScript::instance) MessageScript::instance->ExecuteDefaultMethod();
}

}  // namespace

void BackButtonHandller::Awake() {
    GetNode().GetEngine()->Input().OnKey(GetNode().Id(), platform::Key::Back, [this] {
        if (IsInSceneOnShow()) OnClickOnBackKey();
    });
}

// A scene that is leaving stays a second beside the new one; only the scene on show answers the key.
bool BackButtonHandller::IsInSceneOnShow() const {
    const platform::Node* root = &GetNode();
    while (root->Parent()) root = root->Parent();
    return root == GetNode().GetEngine()->GetStage().CurrentScene();
}

void BackButtonHandller::OnClickOnBackKey() {
    // Without a GlobalGameManager there is no scene name to compare, so the key is handled as in
    // the main menu.
    bool inMainMenu =
        !GlobalGameManager::instance || GlobalGameManager::instance->GetSceneName() == GameScenes::MainMenu;
    if (inMainMenu) {
        OnBackKeyInMainMenu();
        return;
    }
    OnBackKeyInMatch();
}

void BackButtonHandller::OnBackKeyInMatch() {
    InGameUiManager* ui = InGameUiManager::instance;
    if (!ui || ui->ISButtonLock()) return;
    // Taken before any screen acts, so that a second press during the lock returns above, without
    // a click sound.
    ui->ToggleButtonLock(true);
    SoundManager::Play(Sounds::Click);
    InGameScreens screen = ui->GetDestroyableScreen();
    switch (screen) {
        case InGameScreens::MagicDice:
        case InGameScreens::Gift:
        case InGameScreens::Chat:
        case InGameScreens::Settings: ui->DestroyOldScreen(screen); return;
        case InGameScreens::Message: PressDefaultButtonOfPopUp(); return;
        case InGameScreens::PlayWithFriends:
            // The lock is already held when the listener runs. A listener that returned early on a
            // held lock would never act on the back key.
            if (BackKeyListener* privateRoom = ListenerOn(ui->GetScreen(screen))) {
                privateRoom->OnClickOnBackKey();
                return;
            }
            ui->LoadMainMenu();
            return;
        case InGameScreens::SearchingScreen:
        case InGameScreens::WinnerScreen: ui->LoadMainMenu(); return;
        // LoadingScreen is also what GetDestroyableScreen falls back to when no screen is open, so
        // over the bare board the key does no more than lock, click and log.
        case InGameScreens::SocketMessage:
        case InGameScreens::LoadingScreen:
        case InGameScreens::Store:
            platform::LogInfo("cannot use backKey here inGameScreenName " + std::string(InGameScreenName(screen)));
            return;
    }
}

void BackButtonHandller::OnBackKeyInMainMenu() {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) return;
    menu->ToggleButtonLock(true);
    MainMenuScreens screen = menu->GetDestroyableScreen();
    SoundManager::Play(Sounds::Click);
    switch (screen) {
        case MainMenuScreens::Splash:
        case MainMenuScreens::LoadingScreen:
        case MainMenuScreens::FetchingData:
        case MainMenuScreens::Tournament: platform::LogInfo("cannot use backKey here "); return;
        case MainMenuScreens::MainMenu:
            // Nothing quits until the player answers Yes; No is given no callback.
            menu->ShowMessage(
                "Are you sure you want to exit?", [this] { QuitApplication(); }, nullptr, "Yes", "No");
            return;
        case MainMenuScreens::Message: PressDefaultButtonOfPopUp(); return;
        case MainMenuScreens::Profile:
        case MainMenuScreens::KYC:
        // These go back one level, to the profile menu, and not straight to the main menu.
        case MainMenuScreens::TransactionHistory: menu->ShowScreen(MainMenuScreens::PlayerProfileMenu); return;
        case MainMenuScreens::PlayerProfileMenu:
        case MainMenuScreens::Wallet:
            if (BackKeyListener* controller = ListenerOn(menu->GetScreen(screen))) {
                controller->OnClickOnBackKey();
                return;
            }
            menu->ShowScreen(MainMenuScreens::MainMenu);
            return;
        case MainMenuScreens::ColorSelection:
        case MainMenuScreens::Registration:
        case MainMenuScreens::Support:
        case MainMenuScreens::Settings:
        case MainMenuScreens::RedeemAmount:
        case MainMenuScreens::HowToPlay:
        case MainMenuScreens::LeaderBoard: menu->ShowScreen(MainMenuScreens::MainMenu); return;
    }
}

void BackButtonHandller::QuitApplication() {
    // Without a back end the request ends in a warning and the game keeps running.
    platform::Backend* backend = GetNode().GetEngine()->GetBackend();
    if (!backend) {
        platform::LogWarning("the game was asked to quit, but runs without a back end to quit");
        return;
    }
    backend->RequestQuit();
}
