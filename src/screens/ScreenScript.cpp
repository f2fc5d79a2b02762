/*
 * A screen's identity is kept as a category plus one value for each enumeration, and only the
 * value the category points to counts. The constructor splits a ScreenType into these fields and
 * GetScreenType joins them again. Closing goes through ToggleScreen(false), after which IsClosing
 * tells a dying node from a live one.
 */
#include "screens/ScreenScript.h"

#include "platform/Log.h"
#include "platform/Node.h"

ScreenScript::ScreenScript(const ScreenType& type)
    : ScreenScript(ScreenCategory::MainMenu, MainMenuScreens::Splash, InGameScreens::SocketMessage,
                   RegistrationScreens::Registration) {
    // The delegated constructor has already set the category to MainMenu, so this branch stores
    // the value alone, while the other two must change the category as well.
    if (const auto* menu = std::get_if<MainMenuScreens>(&type)) {
        mainMenuScreen = *menu;
    } else if (const auto* game = std::get_if<InGameScreens>(&type)) {
        screenCategory = ScreenCategory::InGame;
        inGameScreens = *game;
    } else {
        screenCategory = ScreenCategory::Registraion;
        registrationScreens = std::get<RegistrationScreens>(type);
    }
}

void ScreenScript::ToggleScreen(bool isShow) {
    // Both flags are false again on return, so IsHiding and IsAnimating can read true only from
    // code that runs inside SetActive or Destroy.
    isHidingScreen = false;
    isAnimatingScreen = true;
    if (isShow) {
        GetNode().SetActive(true);
    } else {
        isHidingScreen = true;
        GetNode().Destroy();
    }
    isAnimatingScreen = false;
    isHidingScreen = false;
}

ScreenType ScreenScript::GetScreenType() const {
    switch (screenCategory) {
        case ScreenCategory::MainMenu: return mainMenuScreen;
        case ScreenCategory::InGame: return inGameScreens;
        case ScreenCategory::Registraion: return registrationScreens;
    }
    platform::LogError("Scene Name not found.. ");
    return mainMenuScreen;
}

void ScreenScript::DestroyScreen() { ToggleScreen(false); }

bool ScreenScript::IsActive() const { return GetNode().IsActiveInHierarchy() && !IsClosing(); }

bool ScreenScript::IsClosing() const { return GetNode().IsDestroying(); }
