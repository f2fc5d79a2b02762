/*
 * Shows the player's stored details on the menu panel and turns button names into actions. A press
 * passes the scene's lock in OnClickOnButton, then branches: practice writes the match record and
 * opens the colour choice or the match, online play and the account screens first need a logged-in
 * player, and the remaining screens go straight to ShowFeatureScreen. Sharing and the social pages
 * go out through the injected dependencies. Player data, the match record and analytics belong to
 * GlobalGameManager; labels, matches and analytics are skipped without it.
 */
#include "screens/MenuHandller.h"

#include "core/GlobalGameManager.h"
#include "platform/ComponentRegistry.h"
#include "platform/Engine.h"
#include "platform/FieldReader.h"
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

// Balances travel as decimal text ("000" when empty); the player sees two decimals, or the text as it came
// when it is no number.
std::string ShownBalance(const std::string& coins) {
    double amount = 0;
    auto [end, error] = std::from_chars(coins.data(), coins.data() + coins.size(), amount);
    // The whole text must be a number: "12.5" becomes "12.50" and "000" becomes "0.00", while "12
    // coins" stops at the space, leaves end short of the text's end, and is returned unchanged.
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
    // A node at the right path but without the component counts as missing too; its pointer is
    // then null, and the update methods test for that.
    userNameText = name ? name->GetComponent<platform::Text>() : nullptr;
    currentBalanceText = balance ? balance->GetComponent<platform::Text>() : nullptr;
    userImage = picture ? picture->GetComponent<platform::Image>() : nullptr;
    std::string missing;
    // Each missing path brings its own leading space, so two of them read as "the main-menu panel
    // lacks Header/UserName Header/Avatar/Picture".
    if (!userNameText) missing += " " + elements_.userNameText;
    if (!currentBalanceText) missing += " " + elements_.currentBalanceText;
    if (!userImage) missing += " " + elements_.userImage;
    return missing.empty() ? "" : "the main-menu panel lacks" + missing;
}

void MenuHandller::Awake() {
    ScreenController::Awake();
    instance = this;
    // Like the instance pointer, this hook refers to this object and is undone in OnDestroy.
    if (GlobalGameManager::instance)
        GlobalGameManager::instance->hooks.refreshMenuPicture = [this] { UpdateProfilePic(); };
}

void MenuHandller::Start() {
    UpdateText();
    UpdateProfilePic();
}

void MenuHandller::OnDestroy() {
    // Whoever leaves the menu next is no longer on his way back from the withdrawal screen's KYC visit.
    if (MainMenuController::instance) MainMenuController::instance->isComeFromRedeem = false;
    // A newer panel may already have taken over the instance pointer and the hook; an older one
    // going afterwards must leave both alone.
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
    // Without a profile picture to show, the image keeps what it already has.
    if (userImage && GlobalGameManager::userProfileSprite) userImage->SetPicture(GlobalGameManager::userProfileSprite);
}

void MenuHandller::Register(platform::ComponentRegistry& registry, Dependencies dependencies) {
    // The factory keeps its own copy of the dependencies and copies it into each panel it builds,
    // so one registration can serve several panels.
    registry.Register("MenuHandller", [dependencies = std::move(dependencies)](platform::FieldReader& fields) {
        MenuPanelElements elements;
        elements.userNameText = fields.Text("userNameText", elements.userNameText);
        elements.currentBalanceText = fields.Text("currentBalanceText", elements.currentBalanceText);
        elements.userImage = fields.Text("userImage", elements.userImage);
        return std::make_unique<MenuHandller>(std::move(elements), dependencies);
    });
}

std::string MenuHandller::FeatureName(MainMenuScreens screen) {
    // These names begin the not-available sentence, such as "The wallet is not available yet."; a
    // screen not listed here uses its enum name.
    switch (screen) {
        case MainMenuScreens::ColorSelection: return "Online play";
        case MainMenuScreens::PlayerProfileMenu: return "The profile";
        case MainMenuScreens::Wallet: return "The wallet";
        case MainMenuScreens::RedeemAmount: return "Redeem";
        case MainMenuScreens::Settings: return "Settings";
        case MainMenuScreens::LeaderBoard: return "The leaderboard";
        case MainMenuScreens::Support: return "Support";
        case MainMenuScreens::HowToPlay: return "How to play";
        default: return std::string(MainMenuScreenName(screen));
    }
}

void MenuHandller::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    // Past this test a menu exists for the rest of the press, which StartPracticeMatch relies on.
    if (!menu || menu->ISButtonLock()) return;
    SoundManager::Play(Sounds::Click);
    // Locked before the action starts, so further presses are ignored until the lock is released.
    menu->ToggleButtonLock(true);
    if (eventName == "offline") {
        StartPracticeMatch();
    } else if (eventName == "online") {
        PlayOnline(GameMode::ONLINE, false, "Online_Multiplayer");
    } else if (eventName == "quick_play") {
        PlayOnline(GameMode::ONLINE, true, "Online_Multiplayer");
    } else if (eventName == "play_with_friends") {
        PlayOnline(GameMode::PlAY_WITH_FRIENDS, false, "Play_With_Friends");
    } else if (eventName == "profile") {
        // The order matters: the condition stops at a failed login or an unopened screen, so the
        // event is logged only when the profile was opened.
        if (IsLoggedInOrPrompted() && ShowFeatureScreen(MainMenuScreens::PlayerProfileMenu))
            LogMenuEvent("PlayerProfile", "PlayerProfile");
    } else if (eventName == "wallet") {
        if (IsLoggedInOrPrompted()) ShowFeatureScreen(MainMenuScreens::Wallet);
    } else if (eventName == "redeem") {
        if (IsLoggedInOrPrompted()) ShowFeatureScreen(MainMenuScreens::RedeemAmount);
    } else if (eventName == "settings") {
        if (ShowFeatureScreen(MainMenuScreens::Settings)) LogMenuEvent("Settings", "Settings");
    } else if (eventName == "leaderboard") {
        if (ShowFeatureScreen(MainMenuScreens::LeaderBoard)) LogMenuEvent("Leaderboard", "Leaderboard");
    } else if (eventName == "support") {
        ShowFeatureScreen(MainMenuScreens::Support);
    } else if (eventName == "howtoplay") {
        ShowFeatureScreen(MainMenuScreens::HowToPlay);
    } else if (eventName == "share") {
        const std::string code =
            GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().referralCode : "";
        // An empty dependency makes the press do nothing beyond the click and the lock.
        if (dependencies_.shareReferralCode) dependencies_.shareReferralCode(code);
    } else if (eventName == "fbLike") {
        if (dependencies_.openFacebookPage) dependencies_.openFacebookPage();
    } else if (eventName == "twitterFollow") {
        if (dependencies_.openTwitterPage) dependencies_.openTwitterPage();
    } else if (eventName == "youtubeView") {
        if (dependencies_.openYoutubePage) dependencies_.openYoutubePage();
    }
}

ButtonEventKind MenuHandller::KindOfEvent(std::string_view eventName) const {
    // Must list the same names as the branches of OnClickOnButton, or a handled button would be
    // reported as Unknown.
    static constexpr std::string_view Handled[] = {"offline",     "online",        "quick_play", "play_with_friends",
                                                   "profile",     "wallet",        "redeem",     "settings",
                                                   "leaderboard", "support",       "howtoplay",  "share",
                                                   "fbLike",      "twitterFollow", "youtubeView"};
    for (std::string_view handled : Handled) {
        if (handled == eventName) return ButtonEventKind::Handled;
    }
    return ButtonEventKind::Unknown;
}

bool MenuHandller::IsLoggedInOrPrompted() {
    // No manager counts as not logged in, which stops online play, profile, wallet and redeem.
    return GlobalGameManager::instance && GlobalGameManager::instance->CheckUserVerification();
}

void MenuHandller::LogMenuEvent(const std::string& eventName, const std::string& parameter) {
    if (GlobalGameManager::instance) GlobalGameManager::instance->LogAnalyticsEvent(eventName, parameter);
}

bool MenuHandller::ShowFeatureScreen(MainMenuScreens screen) {
    MainMenuController* menu = MainMenuController::instance;
    platform::Engine* engine = GetNode().GetEngine();
    if (!menu || !engine) return false;
    // Checked before ShowScreen so that a screen without a template gives a message; callers that
    // log use the false result to skip their analytics event.
    if (!engine->Templates().Exists(MainMenuController::ScreenTemplate(screen))) {
        menu->ShowMessage(FeatureName(screen) + NotAvailableYet, nullptr, "OK");
        return false;
    }
    menu->ShowScreen(screen);
    return true;
}

// The match's mode is set before the login check, so a guest's press changes it even though nothing opens.
void MenuHandller::PlayOnline(GameMode mode, bool isQuickMode, const char* analyticsParameter) {
    if (!GlobalGameManager::instance) return;
    MatchDetails& match = GlobalGameManager::instance->GetMatchDetails();
    match.gameMode = mode;
    if (!IsLoggedInOrPrompted()) return;
    // Set only past the login check: a guest pressing quick_play leaves the mode ONLINE but the
    // quick flag as it was.
    match.isQuickMode = isQuickMode;
    if (ShowFeatureScreen(MainMenuScreens::ColorSelection)) LogMenuEvent("Main_Menu", analyticsParameter);
}

// Practice opens the colour choice when it exists; until then it starts at once in the colour the match
// record holds.
void MenuHandller::StartPracticeMatch() {
    if (!GlobalGameManager::instance) return;
    MatchDetails& match = GlobalGameManager::instance->GetMatchDetails();
    match.isQuickMode = false;
    match.gameMode = GameMode::OFFLINE;
    // Logged before the choice below, since both ways go on with practice.
    LogMenuEvent("Main_Menu", "PracticeMode");
    platform::Engine* engine = GetNode().GetEngine();
    // Tested here rather than through ShowFeatureScreen, which would answer a missing template
    // with a message instead of letting the match start.
    if (engine && engine->Templates().Exists(MainMenuController::ScreenTemplate(MainMenuScreens::ColorSelection))) {
        MainMenuController::instance->ShowScreen(MainMenuScreens::ColorSelection);
        return;
    }
    MainMenuController::instance->LoadInGameScene();
}
