#include "screens/MenuHandller.h"

#include "core/GlobalGameManager.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"

#include <array>
#include <charconv>
#include <cstdio>

MenuHandller* MenuHandller::instance = nullptr;

namespace {

// The main menu's buttons whose screens and features come with later parts of the game.
constexpr std::array<std::string_view, 11> LaterScreenEvents{
    "online",   "quick_play",  "play_with_friends", "profile", "wallet", "redeem",
    "settings", "leaderboard", "support",           "share",   "fbLike"};

bool IsLaterScreenEvent(std::string_view eventName) {
    for (std::string_view later : LaterScreenEvents) {
        if (later == eventName) return true;
    }
    return false;
}

// Balances travel as decimal text ("000" when empty); the player sees two decimals, or the text as it came
// when it is no number.
std::string ShownBalance(const std::string& coins) {
    double amount = 0;
    auto [end, error] = std::from_chars(coins.data(), coins.data() + coins.size(), amount);
    if (coins.empty() || error != std::errc() || end != coins.data() + coins.size()) return coins;
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.2f", amount);
    return shown;
}

}  // namespace

std::string MenuHandller::FindElements() {
    platform::Node& root = GetNode();
    platform::Node* name = root.Find(elements_.userNameText);
    platform::Node* balance = root.Find(elements_.currentBalanceText);
    platform::Node* picture = root.Find(elements_.userImage);
    userNameText = name ? name->GetComponent<platform::Text>() : nullptr;
    currentBalanceText = balance ? balance->GetComponent<platform::Text>() : nullptr;
    userImage = picture ? picture->GetComponent<platform::Image>() : nullptr;
    std::string missing;
    if (!userNameText) missing += " " + elements_.userNameText;
    if (!currentBalanceText) missing += " " + elements_.currentBalanceText;
    if (!userImage) missing += " " + elements_.userImage;
    return missing.empty() ? "" : "the main-menu panel lacks" + missing;
}

void MenuHandller::Awake() {
    ScreenController::Awake();
    instance = this;
    if (GlobalGameManager::instance)
        GlobalGameManager::instance->hooks.refreshMenuPicture = [this] { UpdateProfilePic(); };
}

void MenuHandller::Start() {
    UpdateText();
    UpdateProfilePic();
}

void MenuHandller::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.refreshMenuPicture = nullptr;
}

void MenuHandller::UpdateText() {
    if (!GlobalGameManager::instance) return;
    const PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    if (userNameText) userNameText->SetText(player.userName);
    if (currentBalanceText) currentBalanceText->SetText(ShownBalance(player.coins));
}

void MenuHandller::UpdateProfilePic() {
    if (userImage && GlobalGameManager::userProfileSprite) userImage->SetPicture(GlobalGameManager::userProfileSprite);
}

void MenuHandller::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) return;
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "offline") {
        StartPracticeMatch();
    } else if (eventName == "howtoplay") {
        menu->ShowScreen(MainMenuScreens::HowToPlay);
    } else {
        platform::LogError("UnHandlled Event found in MenuHandller = " + eventName);
    }
}

ButtonEventKind MenuHandller::KindOfEvent(std::string_view eventName) const {
    if (eventName == "offline" || eventName == "howtoplay") return ButtonEventKind::Handled;
    return IsLaterScreenEvent(eventName) ? ButtonEventKind::OwnedByLaterScreen : ButtonEventKind::Unknown;
}

// The colour choice comes with room selection; until it is there, practice starts at once in the colour
// the match record holds.
void MenuHandller::StartPracticeMatch() {
    if (!GlobalGameManager::instance) return;
    MatchDetails& match = GlobalGameManager::instance->GetMatchDetails();
    match.isQuickMode = false;
    match.gameMode = GameMode::OFFLINE;
    GlobalGameManager::instance->LogAnalyticsEvent("Main_Menu", "PracticeMode");
    MainMenuController::instance->LoadInGameScene();
}
