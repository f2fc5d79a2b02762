/*
 * Turns the presses of the profile menu into actions: some open another screen of the main menu,
 * some work the password pop-up, and the support and password events send a request. Answers come
 * back through OnServerResponseFound, which clears the loading screen, reports errors and passes
 * the body to the handler for its request type. FindElements keeps the pop-up and its three input
 * fields for the password steps. The player's record lives in GlobalGameManager: Start reads the
 * name from it, and an accepted password change is written back to it.
 */
#include "wallet/PlayerProfileMenuHandller.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "screens/ElementFinder.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/AccountRequests.h"
#include "services/Utility.h"
#include "services/WebServices.h"
#include "wallet/ChangePasswordData.h"
#include "wallet/NativeFunctionalityIntegration.h"

PlayerProfileMenuHandller* PlayerProfileMenuHandller::instance = nullptr;

namespace {

constexpr const char* NoAnswer = "Server response not found.";

}  // namespace

// An empty result means the template has everything; otherwise the text names what the finder
// missed. The pointers kept here belong to the template's nodes and are not owned by this class.
std::string PlayerProfileMenuHandller::FindElements() {
    ElementFinder finder(GetNode());
    changePasswordPopUp = finder.Find("ChangePasswordPopUp");
    oldPassowordField =
        finder.FindComponent<platform::InputField>("ChangePasswordPopUp/Panel/OldPassword", "InputField");
    newPassordField = finder.FindComponent<platform::InputField>("ChangePasswordPopUp/Panel/NewPassword", "InputField");
    confirmPasswordField =
        finder.FindComponent<platform::InputField>("ChangePasswordPopUp/Panel/ConfirmPassword", "InputField");
    // The results of these two lookups are dropped on purpose: they make a missing name or picture
    // show up in Missing(). Start finds both again by path and uses them without a null check, so
    // removing the lookups would remove the warning that covers it.
    finder.FindComponent<platform::Text>("Player/Name", "Text");
    finder.FindComponent<platform::Image>("Player/Picture", "Image");
    return finder.Missing().empty() ? "" : "the profile menu lacks " + finder.Missing();
}

void PlayerProfileMenuHandller::Awake() {
    ScreenController::Awake();
    instance = this;
    // The pop-up starts closed whatever state the template leaves it in; otherwise the first back
    // press would close the pop-up instead of leaving the menu.
    ToggleChangePassowordPopUp(false);
}

void PlayerProfileMenuHandller::Start() {
    // The lookups below are dereferenced directly, so an unbound screen has to stop here.
    if (!GlobalGameManager::instance || !IsBound()) return;
    GetNode()
        .Find("Player/Name")
        ->GetComponent<platform::Text>()
        ->SetText(GlobalGameManager::instance->GetPlayerPersonalDetails().userName);
    // Without a stored picture the one in the template stays.
    if (GlobalGameManager::userProfileSprite)
        GetNode()
            .Find("Player/Picture")
            ->GetComponent<platform::Image>()
            ->SetPicture(GlobalGameManager::userProfileSprite);
}

void PlayerProfileMenuHandller::OnDestroy() {
    // A newer menu may already have put itself into instance in its Awake; the older one must not
    // clear that when it goes.
    if (instance == this) instance = nullptr;
}

void PlayerProfileMenuHandller::ToggleChangePassowordPopUp(bool isShow) {
    if (changePasswordPopUp) changePasswordPopUp->SetActive(isShow);
}

bool PlayerProfileMenuHandller::IsChangePasswordShown() const {
    // A menu without the pop-up counts as not showing it, so the back key then goes straight to
    // the main menu.
    return changePasswordPopUp && changePasswordPopUp->IsActiveSelf();
}

// This list and the chain of names in OnClickOnButton have to agree: a new event goes into both,
// or it is reported as unknown here or ends in the error log there.
ButtonEventKind PlayerProfileMenuHandller::KindOfEvent(std::string_view eventName) const {
    static constexpr std::string_view Handled[] = {
        "profile", "kyc",  "transactions",      "support", "changePassword", "submitChangePassword",
        "logout",  "back", "changePasswordBack"};
    for (std::string_view handled : Handled) {
        if (handled == eventName) return ButtonEventKind::Handled;
    }
    return ButtonEventKind::Unknown;
}

void PlayerProfileMenuHandller::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    // The lock is tested before the sound, so an ignored press stays silent. It is then set before
    // the event acts, so that a second press during the action returns here.
    if (menu->ISButtonLock()) {
        platform::LogDebug("Button is lock");
        return;
    }
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "profile") {
        menu->ShowScreen(MainMenuScreens::Profile);
    } else if (eventName == "kyc") {
        menu->ShowScreen(MainMenuScreens::KYC);
    } else if (eventName == "transactions") {
        menu->ShowScreen(MainMenuScreens::TransactionHistory);
    } else if (eventName == "support") {
        // Support numbers are fetched without a loading screen; the chat opens when the answer
        // arrives.
        Send(RequestType::getSupportMobile, "{}", false);
    } else if (eventName == "changePassword") {
        // The password can be changed for a custom login alone. Without a GlobalGameManager the
        // login type is unknown and counts as not custom, so the change is refused.
        bool custom = GlobalGameManager::instance &&
                      GlobalGameManager::instance->GetPlayerPersonalDetails().loginType == LoginType::custom;
        if (!custom) {
            menu->ShowMessage("You have login with social platform you cannot change your password", nullptr, "OK");
            return;
        }
        ToggleChangePassowordPopUp(true);
    } else if (eventName == "submitChangePassword") {
        SubmitChangePassword();
    } else if (eventName == "logout") {
        AskToLogOut();
    } else if (eventName == "back" || eventName == "changePasswordBack") {
        // Both back buttons take the path of the back key: with the pop-up open the first press
        // closes it, and the next one leaves for the main menu.
        OnClickOnBackKey();
    } else {
        platform::LogError("UnHandlled Event found in PlayerProfileMenuHandller = " + eventName);
    }
}

void PlayerProfileMenuHandller::OnClickOnBackKey() {
    if (IsChangePasswordShown()) {
        ToggleChangePassowordPopUp(false);
        return;
    }
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
}

void PlayerProfileMenuHandller::Toast(const std::string& text) {
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->showToastMessage(text);
}

void PlayerProfileMenuHandller::SubmitChangePassword() {
    // The three fields are read without null checks below, which holds only for a bound screen.
    if (!GlobalGameManager::instance || !IsBound()) return;
    ChangePasswordData change{GlobalGameManager::instance->GetPlayerPersonalDetails().userId,
                              oldPassowordField->GetText(), newPassordField->GetText(),
                              confirmPasswordField->GetText()};
    // The checks run in order and the first failure is the one told, with nothing sent. The old
    // password is checked for form here; whether it is the right one is for the answer to say.
    if (!Utility::IsValidPassword(change.oldPassword)) {
        Toast("Old password must contains atleast 3 characters");
        return;
    }
    if (!Utility::IsValidPassword(change.newPassword)) {
        Toast("New password must contains atleast 3 characters");
        return;
    }
    // The comparison is between the new password and its confirmation.
    if (change.newPassword != change.confirmPassword) {
        Toast("Old and new password does not matched.");
        return;
    }
    Send(RequestType::ChangePassword, platform::WriteJson(change.ToJson()), true);
}

void PlayerProfileMenuHandller::AskToLogOut() {
    // The menu is used unchecked because OnClickOnButton, the one caller, has already returned
    // when there is none.
    MainMenuController::instance->ShowMessage(
        "Are you sure you want to logout?",
        [] {
            // The callback captures nothing and looks both singletons up when the player answers,
            // so it does not depend on this menu still being there. Logging out comes before the
            // main menu is shown.
            if (GlobalGameManager::instance) GlobalGameManager::instance->LogOut();
            if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
        },
        nullptr, "Yes", "No");
}

void PlayerProfileMenuHandller::Send(RequestType requestType, const std::string& body, bool withLoadingScreen) {
    if (withLoadingScreen && MainMenuController::instance)
        MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    if (!WebServices::instance) return;
    // The answer can come after this menu has been destroyed. The callback therefore holds a node
    // reference instead of this, and drops the answer when the node is gone or on its way out.
    platform::NodeRef screen(GetNode());
    WebServices::instance->SendRequest(
        requestType, body, true, true,
        [screen](RequestType type, const std::string& response, bool isShowErrorMessage, const std::string& error) {
            platform::Node* node = screen.Get();
            auto* menu = node && !node->IsDestroying() ? node->GetComponent<PlayerProfileMenuHandller>() : nullptr;
            if (menu) menu->OnServerResponseFound(type, response, isShowErrorMessage, error);
        });
}

void PlayerProfileMenuHandller::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                                      bool isShowErrorMessage, const std::string& errorMessage) {
    MainMenuController* menu = MainMenuController::instance;
    // The loading screen goes first, before a message or a handler runs. This also happens for the
    // support request, which never showed one.
    if (menu) menu->DestroyScreen(MainMenuScreens::LoadingScreen);
    // An error text or an empty body counts as a failure when errors are to be shown; without an
    // error text the player gets NoAnswer. With the flag off, a failure goes on to the handlers,
    // which return on a body that does not parse.
    if (isShowErrorMessage && (!errorMessage.empty() || serverResponse.empty())) {
        if (menu) menu->ShowMessage(errorMessage.empty() ? NoAnswer : errorMessage, nullptr, "OK");
        return;
    }
    switch (requestType) {
        case RequestType::getSupportMobile: OnSupportNumbersAnswer(serverResponse); break;
        case RequestType::ChangePassword: OnChangePasswordAnswer(serverResponse); break;
        default:
            platform::LogError("unhandled server response found = " + std::string(RequestTypeName(requestType)));
            break;
    }
}

// The first support number's chat opens in the device's own handler; any other answer opens nothing.
void PlayerProfileMenuHandller::OnSupportNumbersAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    const platform::Json* status = platform::FindMember(answer.value, "status");
    if (!status || !platform::IsJsonTrue(*status)) return;
    const platform::Json* result = platform::FindMember(answer.value, "result");
    // Only element 0 of "result" is used. A missing list, an empty one or an entry without "phone"
    // leaves phone empty and nothing opens.
    const platform::Json* first = result ? platform::FindElement(*result, 0) : nullptr;
    std::optional<std::string> phone = first ? platform::MemberText(*first, "phone") : std::nullopt;
    if (!phone) return;
    // Kept before the chat opens, so SupportPhone() gives the number last received.
    supportPhone = *phone;
    AccountRequests::OpenInBrowser(ChatAddress(supportPhone));
}

std::string PlayerProfileMenuHandller::ChatAddress(const std::string& number) {
    // The number is expected without its country code: "12345" gives the prefix followed by
    // "9112345", and a number that already carries 91 would get it twice.
    return GameConstant::CHAT_LINK_PREFIX + CountryCode + number;
}

// The new password becomes the stored one at once: the back end has revoked every other session and the
// next start logs in with what is stored.
void PlayerProfileMenuHandller::OnChangePasswordAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    std::string message = platform::MemberText(answer.value, "message").value_or("");
    // The server's message is shown for a refusal as well as for a success; only the lines after
    // the check below are for success.
    MainMenuController::instance->ShowMessage(message, nullptr, "OK");
    const platform::Json* success = platform::FindMember(answer.value, "success");
    // Success means the integer 1. A missing or different value leaves the stored password alone
    // and the pop-up open for another try.
    if (!success || platform::JsonInteger(*success) != 1 || !GlobalGameManager::instance) return;
    PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    // The new password is read from the field again because the request kept no copy of it, so the
    // field must not be cleared before this line.
    player.password = newPassordField->GetText();
    GlobalGameManager::instance->SetPlayerPersonalDetails(player);
    ToggleChangePassowordPopUp(false);
}
