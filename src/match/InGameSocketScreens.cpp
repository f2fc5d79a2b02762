/*
 * Passes each screen request of the game-server client on to the match scene's InGameUiManager and
 * keeps no state of its own. The screen manager is looked up anew on each call, so this component
 * can wake before it or outlive it; a request that comes while there is none is dropped.
 */
#include "match/InGameSocketScreens.h"

#include "online/SocketController.h"
#include "screens/InGameUiManager.h"

void InGameSocketScreens::Awake() {
    // Needs SocketController::instance to be set by now: if it is not, the registration is skipped
    // and not tried again here.
    if (SocketController::instance) SocketController::instance->SetScreens(this);
}

void InGameSocketScreens::OnDestroy() {
    // Takes the pointer back, so that the client does not call into a destroyed component.
    if (SocketController::instance) SocketController::instance->SetScreens(nullptr);
}

void InGameSocketScreens::ShowSocketMessage(const std::string& statusText) {
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::SocketMessage, {statusText});
}

void InGameSocketScreens::CloseSocketMessage() {
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::SocketMessage);
}

void InGameSocketScreens::ShowLoadingScreen() {
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::LoadingScreen);
}

void InGameSocketScreens::CloseLoadingScreen() {
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::LoadingScreen);
}

void InGameSocketScreens::ShowMessage(const std::string& messageToShow, std::function<void()> onOk,
                                      const std::string& okButtonText) {
    // With no screen manager the message is dropped together with onOk, so the caller's next step
    // does not run.
    if (InGameUiManager::instance) InGameUiManager::instance->ShowMessage(messageToShow, std::move(onOk), okButtonText);
}

void InGameSocketScreens::ShowMessage(const std::string& messageToShow, std::function<void()> onYes,
                                      std::function<void()> onNo, const std::string& yesButtonText,
                                      const std::string& noButtonText) {
    if (InGameUiManager::instance) {
        InGameUiManager::instance->ShowMessage(messageToShow, std::move(onYes), std::move(onNo), yesButtonText,
                                               noButtonText);
    }
}
