/*
 * Adds to the shared pop-up what depends on the running game: which pop-up is current, which
 * button the back key stands for, and which manager takes the pop-up away. The two Show methods
 * record the form on show, and ExecuteDefaultMethod reads that record to choose a press. Closing
 * tries the in-game manager, then the main-menu one, then the screen itself.
 */
#include "screens/MessageScript.h"

#include "core/GlobalGameManager.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"
#include "screens/ScreenScript.h"
#include "screens/SoundManager.h"

MessageScript* MessageScript::instance = nullptr;

void MessageScript::Awake() {
    MessagePopUp::Awake();
    instance = this;
}

void MessageScript::OnDestroy() {
    // A newer pop-up may have woken before this one is destroyed; the test keeps the newer one's
    // claim on instance.
    if (instance == this) instance = nullptr;
}

void MessageScript::ShowSingleButtonPopUp(const std::string& message, ScreenCallback callBackMethod,
                                          const std::string& okButtonMessageText) {
    MessagePopUp::ShowSingleButtonPopUp(message, std::move(callBackMethod), okButtonMessageText);
    isSinglePopUpShowing = true;
}

void MessageScript::ShowDualButtonPopUp(const std::string& message, ScreenCallback clickYes, ScreenCallback clickNo,
                                        const std::string& yesText, const std::string& noText) {
    MessagePopUp::ShowDualButtonPopUp(message, std::move(clickYes), std::move(clickNo), yesText, noText);
    isSinglePopUpShowing = false;
}

void MessageScript::ExecuteDefaultMethod() {
    if (isSinglePopUpShowing) {
        OnClickOnOk();
        return;
    }
    // Also reached before either Show method has run, as the flag starts false.
    OnClickOnNo();
}

void MessageScript::PlayClickSound() { SoundManager::Play(Sounds::Click); }

void MessageScript::DestroyScreen() {
    // Without a game manager the scene counts as MainMenu.
    GameScenes scene = GlobalGameManager::instance ? GlobalGameManager::instance->GetSceneName() : GameScenes::MainMenu;
    if (scene == GameScenes::InGame && InGameUiManager::instance) {
        InGameUiManager::instance->DestroyOldScreen(InGameScreens::Message);
        return;
    }
    if (scene == GameScenes::MainMenu && MainMenuController::instance) {
        MainMenuController::instance->DestroyScreen(MainMenuScreens::Message);
        return;
    }
    // No manager of the scene on show: the pop-up still goes, so the player is never stuck behind it.
    if (auto* screen = GetNode().GetComponent<ScreenScript>()) screen->ToggleScreen(false);
}
