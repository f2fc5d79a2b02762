#pragma once

#include "online/SocketScreens.h"
#include "platform/Component.h"

// Shows the game-server client's status, loading and message screens through the match scene's screen
// manager. It sits beside the SocketController in the match scene and introduces itself to it on waking.
class InGameSocketScreens : public platform::Component, public SocketScreens {
public:
    void Awake() override;
    void OnDestroy() override;

    void ShowSocketMessage(const std::string& statusText) override;
    void CloseSocketMessage() override;
    void ShowLoadingScreen() override;
    void CloseLoadingScreen() override;
    void ShowMessage(const std::string& messageToShow, std::function<void()> onOk,
                     const std::string& okButtonText) override;
    void ShowMessage(const std::string& messageToShow, std::function<void()> onYes, std::function<void()> onNo,
                     const std::string& yesButtonText, const std::string& noButtonText) override;
};
