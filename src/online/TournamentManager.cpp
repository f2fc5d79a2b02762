/*
 * Runs a three-tab screen in which the selection is stored nowhere but in the buttons: the chosen
 * tab is the one that is not interactable. FindElements fills the button array, and SelectTab
 * relies on it being complete, so its callers check IsBound first. Clicks arrive as event names
 * and are matched by position against the tab names.
 */
#include "online/TournamentManager.h"

#include "platform/Button.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "screens/MainMenuController.h"

namespace {

// Same order as the tab paths, since one index serves both.
constexpr std::array<std::string_view, TournamentManager::TabCount> TabEvents = {"live", "upcoming", "knockout"};

}  // namespace

std::string TournamentManager::FindElements() {
    std::string missing;
    for (int tab = 0; tab < TabCount; ++tab) {
        const std::string& path = tabPaths_[static_cast<std::size_t>(tab)];
        platform::Node* node = GetNode().Find(path);
        buttons[static_cast<std::size_t>(tab)] = node ? node->GetComponent<platform::Button>() : nullptr;
        // Every missing path is gathered, so one message names them all, for example "the
        // tournament screen lacks Tabs/live Tabs/knockout".
        if (!buttons[static_cast<std::size_t>(tab)]) missing += " " + path;
    }
    return missing.empty() ? "" : "the tournament screen lacks" + missing;
}

void TournamentManager::Start() {
    if (IsBound()) SelectTab(0);
}

void TournamentManager::SelectTab(int tab) {
    // SelectTab(1) disables button 1 and enables 0 and 2, after which SelectedTab returns 1.
    for (int each = 0; each < TabCount; ++each) buttons[static_cast<std::size_t>(each)]->SetInteractable(each != tab);
}

int TournamentManager::SelectedTab() const {
    for (int tab = 0; tab < TabCount; ++tab) {
        if (buttons[static_cast<std::size_t>(tab)] && !buttons[static_cast<std::size_t>(tab)]->IsInteractable())
            return tab;
    }
    return -1;
}

void TournamentManager::OnClickOnButton(const std::string& eventName) {
    for (int tab = 0; tab < TabCount; ++tab) {
        if (eventName == TabEvents[static_cast<std::size_t>(tab)]) {
            if (IsBound()) SelectTab(tab);
            return;
        }
    }
    if (eventName == "back") {
        if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
        return;
    }
    platform::LogError("UnHandlled Event found in Tournament manager = " + eventName);
}

// Has to accept the same names as OnClickOnButton.
ButtonEventKind TournamentManager::KindOfEvent(std::string_view eventName) const {
    for (std::string_view tab : TabEvents) {
        if (eventName == tab) return ButtonEventKind::Handled;
    }
    return eventName == "back" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}
