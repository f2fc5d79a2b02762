#pragma once

#include "platform/Component.h"

// The device's back key (Escape) in either scene: it shares the scene's button lock with the screens, plays
// the click and acts on the top-most open screen: closes a small match screen, presses a pop-up's default
// button, goes back a screen, or asks whether to leave the game.
class BackButtonHandller : public platform::Component {
public:
    void Awake() override;
    void OnClickOnBackKey();

private:
    void OnBackKeyInMatch();
    void OnBackKeyInMainMenu();
    void QuitApplication();
    bool IsInSceneOnShow() const;
};
