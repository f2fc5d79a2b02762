#pragma once

#include <functional>
#include <string>

// The match scene's screens as the game-server client shows them: the in-game screen manager
// (InGameUiManager) behind a small interface, because the online folder sits below the screens. The match
// scene registers an implementation with SocketController::instance (SetScreens); without one the client
// shows nothing and logs what it would have shown.
class SocketScreens {
public:
    virtual ~SocketScreens() = default;

    // The SocketMessage screen with its status text ("ReConnecting").
    virtual void ShowSocketMessage(const std::string& statusText) = 0;
    virtual void CloseSocketMessage() = 0;
    virtual void ShowLoadingScreen() = 0;
    virtual void CloseLoadingScreen() = 0;
    virtual void ShowMessage(const std::string& messageToShow, std::function<void()> onOk,
                             const std::string& okButtonText) = 0;
    virtual void ShowMessage(const std::string& messageToShow, std::function<void()> onYes, std::function<void()> onNo,
                             const std::string& yesButtonText, const std::string& noButtonText) = 0;

protected:
    SocketScreens() = default;
};
