/*
 * Shows the player's profile and lets him edit name, e-mail and mobile number or choose another
 * avatar. FindElements keeps pointers to the template's elements, Start fills them from the
 * records in GlobalGameManager, and OnClickOnButton acts on the presses. Edited text is checked,
 * sent with an UpdateProfile request, and copied into the player's record only when the answer
 * reports success. An avatar takes another way: it is applied at once, without a request of its
 * own.
 */
#include "wallet/PlayerProfilleManager.h"

#include "core/GlobalGameManager.h"
#include "platform/Log.h"
#include "platform/Tweens.h"
#include "screens/ElementFinder.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/Utility.h"
#include "services/WebServices.h"
#include "wallet/AvatarChoice.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/UpdateProfileData.h"

#include <charconv>
#include <cmath>

namespace {

constexpr const char* NoAnswer = "Server response not found.";

// Money as the player reads it, with two decimals; a text that is no number is shown as it came.
std::string ShownMoney(const std::string& amount) {
    double value = 0;
    // The whole text has to be a number: "12.5" is read to its end, while "12.5 coins" stops early
    // and is returned as it came. from_chars also ignores the locale and takes no leading space or
    // plus sign.
    auto [end, error] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
    // The finite check is needed because from_chars accepts "inf" and "nan" as numbers.
    if (amount.empty() || error != std::errc() || end != amount.data() + amount.size() || !std::isfinite(value))
        return amount;
    return Utility::ParseFloatIntoString(static_cast<float>(value));
}

}  // namespace

// Every element fetched here is required, and the finder collects the missing ones into one text.
// UpdateProfileDetails and UpdateProfile use the pointers without null checks after asking
// IsBound.
std::string PlayerProfilleManager::FindElements() {
    ElementFinder finder(GetNode());
    avatarsPopUP = finder.Find("AvatarsPopUp");
    userNameFiled = finder.FindComponent<platform::InputField>("Fields/UserName", "InputField");
    emailidField = finder.FindComponent<platform::InputField>("Fields/EmailId", "InputField");
    mobileNo = finder.FindComponent<platform::InputField>("Fields/MobileNo", "InputField");
    winMatchesText = finder.FindComponent<platform::Text>("Stats/Wins/Value", "Text");
    loseMatches = finder.FindComponent<platform::Text>("Stats/Losses/Value", "Text");
    coinText = finder.FindComponent<platform::Text>("Stats/Coins/Value", "Text");
    bonusText = finder.FindComponent<platform::Text>("Stats/Bonus/Value", "Text");
    levelText = finder.FindComponent<platform::Text>("Level/Text", "Text");
    levelBar = finder.FindComponent<platform::Image>("Level/Bar", "Image");
    userProfileImage = finder.FindComponent<platform::Image>("Avatar/Picture", "Image");
    return finder.Missing().empty() ? "" : "the profile screen lacks " + finder.Missing();
}

void PlayerProfilleManager::Awake() {
    ScreenController::Awake();
    // The avatars stay hidden until "changePhoto" opens them.
    if (avatarsPopUP) avatarsPopUP->SetActive(false);
    // This node is not among those FindElements asks for, so a template without it gives no
    // message; there are simply no avatars to wire.
    platform::Node* avatars = GetNode().Find("AvatarsPopUp/Panel/Avatars");
    if (!avatars) return;
    // The callback captures nothing: it is handed the screen's node and finds the component on it,
    // so it holds no pointer to this object. Avatar presses come through here and not through
    // OnClickOnButton, hence their own click sound.
    AvatarChoice::Wire(*avatars, GetNode(), [](platform::Node& screen, const platform::Image& avatar) {
        if (auto* profile = screen.GetComponent<PlayerProfilleManager>()) {
            SoundManager::Play(Sounds::Click);
            profile->OnClickOnAvatar(avatar);
        }
    });
}

void PlayerProfilleManager::Start() { UpdateProfileDetails(); }

// Refills everything from the stored records, so text typed but not yet accepted by the server is
// overwritten when this is called again.
void PlayerProfilleManager::UpdateProfileDetails() {
    if (!GlobalGameManager::instance || !IsBound()) return;
    const PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    const PlayerProgressData& progress = GlobalGameManager::instance->GetPlayerProgressData();
    userNameFiled->SetText(player.userName);
    emailidField->SetText(player.emailId);
    mobileNo->SetText(player.mobileNo);
    // Both totals come from winMatches: despite its name, that table holds the lost matches as
    // well as the won ones.
    winMatchesText->SetText(std::to_string(Utility::GetTotalWinMatches(progress.winMatches)));
    loseMatches->SetText(std::to_string(Utility::GetTotalLoseMatches(progress.winMatches)));
    coinText->SetText(ShownMoney(player.coins));
    bonusText->SetText(ShownMoney(player.bonus));
    auto [level, fill] = Utility::GetUserLevel(progress);
    levelText->SetText(std::to_string(static_cast<int>(level)));
    // The bar is emptied first so that the fill runs from zero up to the level's share within
    // LevelFillSeconds; without this it would start from whatever the bar showed before.
    levelBar->SetFillAmount(0);
    platform::FillTo(levelBar->GetNode(), fill, LevelFillSeconds);
    if (GlobalGameManager::userProfileSprite) userProfileImage->SetPicture(GlobalGameManager::userProfileSprite);
}

// The same four names are handled in OnClickOnButton; an event added there has to be added here
// too.
ButtonEventKind PlayerProfilleManager::KindOfEvent(std::string_view eventName) const {
    bool known =
        eventName == "back" || eventName == "updateProfile" || eventName == "changePhoto" || eventName == "closeAvatar";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void PlayerProfilleManager::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    // A press during the lock returns before the sound. Setting the lock before acting keeps a
    // second press from starting the same action again.
    if (menu->ISButtonLock()) {
        platform::LogDebug("Button is lock");
        return;
    }
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::PlayerProfileMenu);
    } else if (eventName == "updateProfile") {
        UpdateProfile();
    } else if (eventName == "changePhoto" || eventName == "closeAvatar") {
        // One line serves both events: "changePhoto" makes the comparison true and opens the
        // pop-up, "closeAvatar" makes it false and closes it.
        if (avatarsPopUP) avatarsPopUP->SetActive(eventName == "changePhoto");
    } else {
        platform::LogError("UnHandlled Event found in playerProfileManager = " + eventName);
    }
}

void PlayerProfilleManager::Toast(const std::string& text) {
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->showToastMessage(text);
}

void PlayerProfilleManager::UpdateProfile() {
    // The checks below stop at the first bad field with a toast, so the request carries three
    // values that have passed. The loading screen comes up only after them, and a refused entry
    // leaves the player on the form.
    if (!GlobalGameManager::instance || !IsBound()) return;
    if (userNameFiled->GetText().empty()) {
        Toast("Please enter valid username");
        return;
    }
    if (!Utility::IsValidEmailId(emailidField->GetText())) {
        Toast("Please enter valid emailId");
        return;
    }
    if (!Utility::IsValidMobileNo(mobileNo->GetText())) {
        Toast("Please enter valid mobile number");
        return;
    }
    UpdateProfileData change;
    change.userId = GlobalGameManager::instance->GetPlayerPersonalDetails().userId;
    change.name = userNameFiled->GetText();
    change.email = emailidField->GetText();
    change.mobile = mobileNo->GetText();
    MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    if (!WebServices::instance) return;
    // The request may outlive the screen. The reference lets the callback see that the node is
    // gone or being destroyed and drop the answer, where a captured this would dangle.
    platform::NodeRef screen(GetNode());
    WebServices::instance->SendRequest(
        RequestType::UpdateProfile, platform::WriteJson(change.ToJson()), true, true,
        [screen](RequestType type, const std::string& response, bool isShowErrorMessage, const std::string& error) {
            platform::Node* node = screen.Get();
            auto* profile = node && !node->IsDestroying() ? node->GetComponent<PlayerProfilleManager>() : nullptr;
            if (profile) profile->OnServerResponseFound(type, response, isShowErrorMessage, error);
        });
}

void PlayerProfilleManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                                  bool isShowErrorMessage, const std::string& errorMessage) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    // Removed before any message is shown, on the error path as well as on success.
    menu->DestroyScreen(MainMenuScreens::LoadingScreen);
    // A failure is an error text or an empty body; the general text stands in when the error has
    // none.
    if (isShowErrorMessage && (!errorMessage.empty() || serverResponse.empty())) {
        menu->ShowMessage(errorMessage.empty() ? NoAnswer : errorMessage, nullptr, "OK");
        return;
    }
    if (requestType != RequestType::UpdateProfile) return;
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    menu->ShowMessage(platform::MemberText(answer.value, "message").value_or(""), nullptr, "OK");
    const platform::Json* success = platform::FindMember(answer.value, "success");
    // The message above is shown either way, but the record changes only for the integer 1 under
    // "success". IsBound is asked again because the fields are read below.
    if (!success || platform::JsonInteger(*success) != 1 || !GlobalGameManager::instance || !IsBound()) return;
    PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    // The values come from the fields as they stand when the answer arrives, not from the body
    // that was sent, so the fields must stay unchanged while the request is under way.
    player.userName = userNameFiled->GetText();
    player.emailId = emailidField->GetText();
    player.mobileNo = mobileNo->GetText();
    GlobalGameManager::instance->SetPlayerPersonalDetails(player);
    GlobalGameManager::instance->SetPlayerProgressData(nullptr, true);
}

// Applies the choice at once: the pop-up closes, this screen shows the picture, the progress
// record takes its name, and userProfileSprite makes other screens show it when they next fill
// themselves. Nothing is sent from here. Without a GlobalGameManager the change stays on this
// screen.
void PlayerProfilleManager::OnClickOnAvatar(const platform::Image& avatarImage) {
    if (avatarsPopUP) avatarsPopUP->SetActive(false);
    if (userProfileImage) userProfileImage->SetPicture(avatarImage.GetPicture());
    if (!GlobalGameManager::instance) return;
    GlobalGameManager::instance->GetPlayerProgressData().profilePicture =
        AvatarChoice::NameOf(avatarImage.GetPicture());
    GlobalGameManager::userProfileSprite = avatarImage.GetPicture();
}
