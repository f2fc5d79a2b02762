#pragma once

#include "platform/Component.h"
#include "screens/ScreenEnums.h"

// The identity every screen template carries, and the one way a screen is shown and closed. Screens appear
// and disappear at once; a closed screen is destroyed, never hidden for reuse, and is gone at the end of the
// frame.
class ScreenScript : public platform::Component {
public:
    ScreenScript(ScreenCategory screenCategory, MainMenuScreens mainMenuScreen, InGameScreens inGameScreens,
                 RegistrationScreens registrationScreens)
        : screenCategory(screenCategory),
          mainMenuScreen(mainMenuScreen),
          inGameScreens(inGameScreens),
          registrationScreens(registrationScreens) {}
    explicit ScreenScript(const ScreenType& type);

    void ToggleScreen(bool isShow);
    // The value of the category's enumeration; an unknown category is logged and read as a main-menu screen.
    ScreenType GetScreenType() const;
    ScreenCategory GetScreenCategory() const { return screenCategory; }
    void DestroyScreen();
    bool IsHiding() const { return isHidingScreen; }
    bool IsAnimating() const { return isAnimatingScreen; }
    // Showing in the scene and not closed in this frame.
    bool IsActive() const;
    // Closed in this frame: it still sits in its layer until the frame ends.
    bool IsClosing() const;

private:
    ScreenCategory screenCategory;
    MainMenuScreens mainMenuScreen;
    InGameScreens inGameScreens;
    RegistrationScreens registrationScreens;
    bool isHidingScreen = false;
    bool isAnimatingScreen = false;
};
