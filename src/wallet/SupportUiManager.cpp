/*
 * Puts two support numbers on their labels and opens a chat with the one whose button is pressed.
 * Both come from the global game manager: the labels read them once in Start, the chat address
 * reads them anew at each press. A press counts only while the main menu exists and is unlocked,
 * and it locks the menu before acting.
 */
#include "wallet/SupportUiManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "wallet/NativeFunctionalityIntegration.h"

std::string SupportUiManager::FindElements() {
    platform::Node* first = GetNode().Find(Cust1Path);
    platform::Node* second = GetNode().Find(Cust2Path);
    cust1Text = first ? first->GetComponent<platform::Text>() : nullptr;
    cust2Text = second ? second->GetComponent<platform::Text>() : nullptr;
    std::string missing;
    if (!cust1Text) missing += std::string(" ") + Cust1Path;
    if (!cust2Text) missing += std::string(" ") + Cust2Path;
    return missing.empty() ? "" : "the support screen lacks" + missing;
}

void SupportUiManager::Start() {
    if (!IsBound() || !GlobalGameManager::instance) return;
    cust1Text->SetText("Customer " + GlobalGameManager::instance->whatsMobile1);
    cust2Text->SetText("Customer " + GlobalGameManager::instance->whatsMobile2);
}

void SupportUiManager::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) return;
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
        return;
    }
    if (eventName != "support1" && eventName != "support2") return;
    const GlobalGameManager* game = GlobalGameManager::instance;
    // The check above leaves "support2" as the only other name here; without a game manager the
    // number is empty.
    std::string number = !game ? "" : eventName == "support1" ? game->whatsMobile1 : game->whatsMobile2;
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->OpenInBrowser(ChatAddress(number));
}

ButtonEventKind SupportUiManager::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "back" || eventName == "support1" || eventName == "support2";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

std::string SupportUiManager::ChatAddress(const std::string& number) {
    // The number must come without its country code: 12345 becomes 9112345 after the prefix, while
    // 9112345 would become 919112345.
    return GameConstant::CHAT_LINK_PREFIX + CountryCode + number;
}
