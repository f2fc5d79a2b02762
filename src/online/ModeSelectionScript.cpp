/*
 * Handles the presses that choose between classic and quick play. The choice goes straight into
 * the shared match details and the menu then moves on to the color selection, while back returns
 * to the main menu.
 */
#include "online/ModeSelectionScript.h"

#include "core/GlobalGameManager.h"
#include "platform/Log.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"

void ModeSelectionScript::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || !GlobalGameManager::instance) return;
    if (menu->ISButtonLock()) {
        platform::LogInfo("Button is lock");
        return;
    }
    SoundManager::Play(Sounds::Click);
    // Locked before any screen change, so that a second press is turned away by the check above.
    menu->ToggleButtonLock(true);
    MatchDetails& match = GlobalGameManager::instance->GetMatchDetails();
    if (eventName == "classic" || eventName == "quick") {
        match.isQuickMode = eventName == "quick";
        menu->ShowScreen(MainMenuScreens::ColorSelection);
    } else if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
    } else {
        platform::LogError("UnHandlled Event found in ModeSelectionScript = " + eventName);
    }
}

ButtonEventKind ModeSelectionScript::KindOfEvent(std::string_view eventName) const {
    // Keep in step with the names OnClickOnButton handles.
    bool known = eventName == "classic" || eventName == "quick" || eventName == "back";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}
