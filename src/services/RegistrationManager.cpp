/*
 * Runs the registration and login sub-screens and the account requests behind them. A press enters
 * OnClickOnButton, which takes the menu's button lock and moves to another sub-screen or to a
 * submit method; that method checks the fields, raises the loading screen and sends. Answers
 * return to OnServerResponseFound, which closes the loading screen before a handler shows
 * anything, and a successful login or device move ends in OnLoggedIn. Typed values go into the
 * live player record before the answer is known, because later steps such as the code check or a
 * device move read them from there. A single stored callback connects the number-entry screen with
 * the flow that needed a number.
 */
#include "services/RegistrationManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Awaiters.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/ToastOverlay.h"
#include "screens/MainMenuController.h"
#include "screens/ScreenScript.h"
#include "screens/SoundManager.h"
#include "services/AccountRequests.h"
#include "services/FacebookHandller.h"
#include "services/LoginExchange.h"
#include "services/MainMenuStartUp.h"
#include "services/Utility.h"
#include "services/WebServices.h"

RegistrationManager* RegistrationManager::instance = nullptr;

namespace {

constexpr const char* ServerResponseNotFound = "Server response not found.";
constexpr const char* InvalidMobileNumber = "Please enter valid mobile number.";
constexpr const char* PasswordTooShort = "Password must contains atleast 3 characters";
constexpr const char* DeviceMoveQuestion =
    "This account is already used on another device do you want to close other device session and continue "
    "with this device?";
// OnOtpAnswer looks for this whole sentence in the answer, so editing it changes what counts as
// success and not merely a text on the screen.
constexpr const char* RegistrationSuccessful = "Otp Verified successfully, Registration Successful.";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The strict test: `success` must be present and read as the integer 1.
bool IsSuccessCode(const platform::Json& answer) {
    const platform::Json* success = platform::FindMember(answer, "success");
    return success && platform::JsonInteger(*success) == 1;
}

// The looser test, used for the forgotten password: `success` is read as text and only has to
// contain a 1.
bool SuccessContainsOne(const platform::Json& answer) {
    std::optional<std::string> success = platform::MemberText(answer, "success");
    return success && Contains(*success, "1");
}

// A missing message becomes an empty string, so callers can compare it or show it without a
// separate check.
std::string MessageOf(const platform::Json& answer) { return platform::MemberText(answer, "message").value_or(""); }

}  // namespace

void RegistrationManager::Awake() { instance = this; }

void RegistrationManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::string RegistrationManager::ScreenTemplate(RegistrationScreens screen) {
    std::string_view name = RegistrationScreenName(screen);
    // A screen without a name yields an empty path rather than the bare folder.
    return name.empty() ? "" : "screens/registration/" + std::string(name);
}

MainMenuController* RegistrationManager::Menu() const { return MainMenuController::instance; }

// Callers must know that the manager exists, as it is not tested here. The result is the live
// record, so an assignment through it takes effect at once, before any SetPlayerPersonalDetails.
PlayerPersonalDetails& RegistrationManager::Player() { return GlobalGameManager::instance->GetPlayerPersonalDetails(); }

platform::Node* RegistrationManager::Layer() const {
    // With no path set, the sub-screens are children of this very node. Otherwise the lookup can
    // fail, which ShowScreen and GetScreen check.
    return layerPath_.empty() ? &GetNode() : GetNode().Find(layerPath_);
}

ScreenScript* RegistrationManager::GetScreen(RegistrationScreens screen) const {
    platform::Node* layer = Layer();
    if (!layer) return nullptr;
    for (const auto& child : layer->Children()) {
        auto* script = child->GetComponent<ScreenScript>();
        // A closing screen can still be a child of the layer; skipping it keeps callers from
        // reading the fields of a screen on its way out.
        if (script && !script->IsClosing() && script->GetScreenType() == ScreenType{screen}) return script;
    }
    return nullptr;
}

void RegistrationManager::ShowScreen(RegistrationScreens screen) {
    if (!GlobalGameManager::instance) return;
    // The code screen needs a number to verify. Without one, the number screen is opened in its
    // place, and its callback stores the number and asks for the code screen again. That second
    // call passes this test, since SubmitEnteredMobile hands over only a number that passed
    // validation.
    if (screen == RegistrationScreens::OTP_Verification && Player().mobileNo.empty()) {
        SetMobileNumberCallBackMethod([this](const std::string& mobileNo) {
            Player().mobileNo = mobileNo;
            GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
            ShowScreen(RegistrationScreens::OTP_Verification);
        });
        screen = RegistrationScreens::EnterMobileScreen;
    }
    platform::Node* layer = Layer();
    if (!layer) {
        platform::LogError(GetNode().Path() + ": the registration screen has no sub-screen layer " + layerPath_);
        return;
    }
    bool found = false;
    bool others = false;
    for (const auto& child : layer->Children()) {
        auto* script = child->GetComponent<ScreenScript>();
        // A closing screen counts neither as found nor as another one, so asking for a screen that
        // is just closing builds a fresh one.
        if (!script || script->IsClosing()) continue;
        if (script->GetScreenType() == ScreenType{screen}) {
            found = true;
        } else {
            others = true;
            // Told to close here; the new screen is not built in the same pass.
            script->ToggleScreen(false);
        }
    }
    // Already open: pressing its button again must not create a duplicate.
    if (found) return;
    if (others) {
        // The other screens get time to disappear before the new one is placed in the layer.
        GetNode().StartRoutine(ShowScreenLater(screen));
        return;
    }
    CreateScreen(screen);
}

platform::Routine RegistrationManager::ShowScreenLater(RegistrationScreens screen) {
    co_await platform::Wait(GameConstant::NEXT_SCREEN_COME_DELAY);
    // Goes through ShowScreen again instead of creating directly, because the layer may have
    // changed during the wait. If the same screen was opened meanwhile, it is found and no second
    // one appears.
    ShowScreen(screen);
}

void RegistrationManager::CreateScreen(RegistrationScreens screen) {
    platform::Engine* engine = GetNode().GetEngine();
    if (!engine) return;
    platform::TemplateResult built = engine->Templates().Instantiate(ScreenTemplate(screen));
    if (!built.ok()) {
        platform::LogError("the registration sub-screen " + std::string(RegistrationScreenName(screen)) +
                           " cannot be opened: " + built.error);
        return;
    }
    auto* script = built.node->GetComponent<ScreenScript>();
    // GetScreen recognises a sub-screen by this script and its type. A template without them could
    // be neither found nor closed later, so it is refused before it enters the layer.
    if (!script || script->GetScreenType() != ScreenType{screen}) {
        platform::LogError(ScreenTemplate(screen) + " does not carry the ScreenScript of its sub-screen");
        return;
    }
    // Ownership of the node moves to the layer, so only `placed` may be used from here on. The
    // layer is known to exist because ShowScreen has checked it.
    platform::Node& placed = Layer()->AddChild(std::move(built.node));
    placed.GetComponent<ScreenScript>()->ToggleScreen(true);
    ConnectButtons(placed, screen);
}

void RegistrationManager::ConnectButtons(platform::Node& subScreen, RegistrationScreens screen) {
    std::vector<platform::Button*> buttons;
    subScreen.CollectComponentsInChildren(buttons);
    for (platform::Button* button : buttons) {
        // Several screens share events such as "submit" and "back"; the captured `screen` tells
        // the handler which one was meant. The event name is read once, when the button is
        // connected.
        button->SetOnClick([this, event = button->EventName(), screen] { OnClickOnButton(event, screen); });
    }
}

// A missing screen, node or field reads as an empty string, just like a field left blank.
std::string RegistrationManager::FieldText(RegistrationScreens screen, const char* path) const {
    ScreenScript* shown = GetScreen(screen);
    platform::Node* node = shown ? shown->GetNode().Find(path) : nullptr;
    auto* field = node ? node->GetComponent<platform::InputField>() : nullptr;
    return field ? field->GetText() : std::string();
}

// The active state of this node is the only place where the acceptance is kept; no field of the
// class or the player record mirrors it.
void RegistrationManager::SetTermsTick(bool shown) {
    ScreenScript* registration = GetScreen(RegistrationScreens::Registration);
    platform::Node* tick = registration ? registration->GetNode().Find("Terms/Active") : nullptr;
    if (tick) tick->SetActive(shown);
}

bool RegistrationManager::IsTermsTickShown() const {
    ScreenScript* registration = GetScreen(RegistrationScreens::Registration);
    platform::Node* tick = registration ? registration->GetNode().Find("Terms/Active") : nullptr;
    // Reads the node's own flag, whatever the state of its parents. A missing tick counts as terms
    // not accepted.
    return tick && tick->IsActiveSelf();
}

void RegistrationManager::OnClickOnButton(const std::string& eventName, RegistrationScreens screen) {
    SoundManager::Play(Sounds::Click);
    MainMenuController* menu = Menu();
    // A press during the lock still makes the click sound but does nothing else, so a quick double
    // press cannot send a request twice.
    if (!menu || menu->ISButtonLock() || !GlobalGameManager::instance) return;
    menu->ToggleButtonLock(true);
    if (eventName == "acceptTerms") {
        SetTermsTick(true);
    } else if (eventName == "deSelectTerms") {
        SetTermsTick(false);
    } else if (eventName == "register") {
        ShowScreen(RegistrationScreens::Registration);
    } else if (eventName == "login") {
        ShowScreen(RegistrationScreens::Login);
    } else if (eventName == "forgot") {
        ShowScreen(RegistrationScreens::ForgotPassword);
    } else if (eventName == "change_mail") {
        ShowScreen(RegistrationScreens::ChangeMobile);
    } else if (eventName == "resend") {
        ShowLoading();
        ReSendOtp(Player().mobileNo);
    } else if (eventName == "fb") {
        // The number of an earlier account must not slip into a Facebook registration. Once it is
        // empty, RegisterOrLoginWithSocialId asks for one when it has to register.
        Player().mobileNo.clear();
        if (FacebookHandller::instance) FacebookHandller::instance->LogOut();
        // Set before the Facebook login starts, because the login body built on its completion
        // takes the type from the record.
        Player().loginType = LoginType::facebook;
        if (FacebookHandller::instance) FacebookHandller::instance->Login();
    } else if (eventName == "google") {
        return;
    } else if (eventName == "back") {
        Back(screen);
    } else if (eventName == "submit") {
        Submit(screen);
    } else {
        platform::LogError("UnHandlled Event found in RegistrationManager = " + eventName);
    }
}

// The two entry screens leave for the main menu; the others step back to the screen they belong
// to, so the player stays within the registration. The menu has been checked by OnClickOnButton.
void RegistrationManager::Back(RegistrationScreens screen) {
    switch (screen) {
        case RegistrationScreens::Registration:
        case RegistrationScreens::Login: Menu()->ShowScreen(MainMenuScreens::MainMenu); return;
        case RegistrationScreens::OTP_Verification:
        case RegistrationScreens::EnterMobileScreen: ShowScreen(RegistrationScreens::Registration); return;
        case RegistrationScreens::ChangeMobile:
        case RegistrationScreens::ForgotPassword: ShowScreen(RegistrationScreens::Login); return;
    }
}

void RegistrationManager::Submit(RegistrationScreens screen) {
    switch (screen) {
        case RegistrationScreens::Registration: SubmitRegistration(); return;
        case RegistrationScreens::Login: SubmitLogin(); return;
        case RegistrationScreens::OTP_Verification: SubmitOtp(); return;
        case RegistrationScreens::ChangeMobile: SubmitChangeMobile(); return;
        case RegistrationScreens::ForgotPassword: SubmitForgotPassword(); return;
        case RegistrationScreens::EnterMobileScreen: SubmitEnteredMobile(); return;
    }
}

void RegistrationManager::SubmitRegistration() {
    const RegistrationScreens here = RegistrationScreens::Registration;
    std::string userName = FieldText(here, "Bg/UserName");
    std::string email = FieldText(here, "Bg/Emailid");
    std::string mobile = FieldText(here, "Bg/MobileNo");
    std::string password = FieldText(here, "Bg/Password");
    std::string referral = FieldText(here, "Bg/Refer");
    // The checks follow one another and the first failure ends the submit with its own message.
    // The player record is untouched until all of them pass.
    if (!Utility::IsValidUserName(userName)) return ShowMessage("Please enter user name");
    if (!Utility::IsValidEmailId(email)) return ShowMessage("Please enter valid email address");
    if (!Utility::IsValidMobileNo(mobile)) return ShowMessage("Mobile no should contains 10 numbers");
    if (!Utility::IsValidPassword(password)) return ShowMessage(PasswordTooShort);
    if (!IsTermsTickShown()) return ShowMessage("Please accept terms & condtions to continue");
    PlayerPersonalDetails& player = Player();
    player.userName = userName;
    player.emailId = email;
    player.mobileNo = mobile;
    player.password = password;
    // Taken over without a check, so it may be empty.
    player.referralCode = referral;
    // An earlier Facebook attempt may have left its id and type in the record; a custom
    // registration must carry neither.
    player.socialId.clear();
    player.loginType = LoginType::custom;
    ShowLoading();
    if (!WebServices::instance) return;
    Send(RequestType::Registration,
         platform::WriteJson(AccountRequests::RegistrationBody(player, "custom", WebServices::instance->GetDevice())));
}

void RegistrationManager::SubmitLogin() {
    const RegistrationScreens here = RegistrationScreens::Login;
    std::string mobile = FieldText(here, "Bg/Mobile");
    std::string password = FieldText(here, "Bg/Password");
    if (!Utility::IsValidMobileNo(mobile)) return ShowMessage("Please enter valid mobile no");
    if (!Utility::IsValidPassword(password)) return ShowMessage(PasswordTooShort);
    PlayerPersonalDetails& player = Player();
    // Written before the answer is known: if the back end asks for a code or a device move, those
    // steps take the number and password from the record.
    player.mobileNo = mobile;
    player.password = password;
    player.loginType = LoginType::custom;
    ShowLoading();
    if (!WebServices::instance) return;
    Send(RequestType::Login,
         platform::WriteJson(LoginExchange::Body(mobile, password, LoginType::custom,
                                                 WebServices::instance->GetDevice().uniqueIdentifier)));
}

void RegistrationManager::SubmitOtp() {
    std::string otp = FieldText(RegistrationScreens::OTP_Verification, "Otp");
    // Only an empty code is stopped here; whether it is the right one is left to the back end.
    if (otp.empty()) return ShowMessage("Please enter valid OTP");
    ShowLoading();
    Send(RequestType::OtpVerification, platform::WriteJson(AccountRequests::OtpBody(Player().mobileNo, otp)));
}

void RegistrationManager::SubmitChangeMobile() {
    std::string mobile = FieldText(RegistrationScreens::ChangeMobile, "Mobile");
    if (!Utility::IsValidMobileNo(mobile)) return ShowMessage(InvalidMobileNumber);
    // The new number replaces the old one before the request goes out, since the body is built
    // from the record and OnUpdateProfileAnswer later asks for a code for the same number.
    Player().mobileNo = mobile;
    GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
    ShowLoading();
    Send(RequestType::UpdateProfile, platform::WriteJson(AccountRequests::UpdateProfileBody(Player())));
}

void RegistrationManager::SubmitForgotPassword() {
    // The field is called "Emailid" in the template, but its content is checked and sent as a
    // mobile number.
    std::string mobile = FieldText(RegistrationScreens::ForgotPassword, "Emailid");
    if (!Utility::IsValidMobileNo(mobile)) return ShowMessage(InvalidMobileNumber);
    ShowLoading();
    OnClickOnForgotPassword(mobile);
}

void RegistrationManager::SubmitEnteredMobile() {
    std::string mobile = FieldText(RegistrationScreens::EnterMobileScreen, "Mobile");
    if (!Utility::IsValidMobileNo(mobile)) return ShowMessage(InvalidMobileNumber);
    // What happens to the number depends on the flow that opened the screen: ShowScreen goes on to
    // the code screen, while a Facebook registration continues with its request.
    if (OnMobileNumberSubmitCallBackMethod) OnMobileNumberSubmitCallBackMethod(mobile);
}

void RegistrationManager::OnClickOnForgotPassword(const std::string& mobileNo) {
    // MobileBody already delivers the text to send, so no WriteJson is needed here or in
    // ReSendOtp.
    Send(RequestType::ForgotPassword, AccountRequests::MobileBody(mobileNo));
}

void RegistrationManager::ReSendOtp(const std::string& mobileNo) {
    Send(RequestType::ResendOtp, AccountRequests::MobileBody(mobileNo));
}

void RegistrationManager::SetMobileNumberCallBackMethod(MobileNumberCallback callback) {
    // There is one slot, so the flow that asked last receives the number.
    OnMobileNumberSubmitCallBackMethod = std::move(callback);
}

void RegistrationManager::OnSocialLoginCompleted(const std::string& socialId, const std::string& socialName,
                                                 const std::string& assertion) {
    if (!GlobalGameManager::instance) return;
    PlayerPersonalDetails& player = Player();
    player.socialId = socialId;
    player.userName = socialName;
    // The web API believes a social id only with the provider's signed assertion, which travels as the
    // password of the social account.
    player.password = assertion;
    // A login is tried first. If the back end does not know the social id, OnLoginAnswer calls the
    // same method again with false to register it.
    RegisterOrLoginWithSocialId(true);
}

// The second half of a Facebook registration that had stopped for want of a number.
void RegistrationManager::OnClickOnFbMobile(const std::string& mobileNo) {
    Player().mobileNo = mobileNo;
    RegisterOrLoginWithSocialId(false);
}

void RegistrationManager::RegisterOrLoginWithSocialId(bool isLogin) {
    if (!GlobalGameManager::instance || !WebServices::instance) return;
    PlayerPersonalDetails& player = Player();
    std::string body;
    RequestType request = RequestType::Login;
    if (isLogin) {
        // The social id takes the place of the mobile number, and the provider's assertion that of
        // the password.
        body = platform::WriteJson(LoginExchange::Body(player.socialId, player.password, player.loginType,
                                                       WebServices::instance->GetDevice().uniqueIdentifier));
    } else {
        // Leaves without sending. The number screen's callback leads to OnClickOnFbMobile, which
        // fills in the number and calls this method again, and that time the test passes.
        if (player.mobileNo.empty()) {
            SetMobileNumberCallBackMethod([this](const std::string& mobileNo) { OnClickOnFbMobile(mobileNo); });
            ShowScreen(RegistrationScreens::EnterMobileScreen);
            return;
        }
        // Values typed into the ordinary registration form must not travel with a Facebook
        // account.
        player.emailId.clear();
        player.referralCode.clear();
        player.loginType = LoginType::facebook;
        body = platform::WriteJson(
            AccountRequests::RegistrationBody(player, "facebook", WebServices::instance->GetDevice()));
        request = RequestType::Registration;
    }
    // Reached by the login as well as the registration, so the record is handed over before either
    // request leaves.
    GlobalGameManager::instance->SetPlayerPersonalDetails(player);
    ShowLoading();
    Send(request, body);
}

void RegistrationManager::ShowMessage(const std::string& message) {
    if (MainMenuController* menu = Menu()) menu->ShowMessage(message, nullptr, "OK");
}

void RegistrationManager::ShowLoading() {
    if (MainMenuController* menu = Menu()) menu->ShowScreen(MainMenuScreens::LoadingScreen);
}

void RegistrationManager::CloseLoading() {
    if (MainMenuController* menu = Menu()) menu->DestroyScreen(MainMenuScreens::LoadingScreen);
}

void RegistrationManager::Toast(const std::string& text) {
    if (platform::Engine* engine = GetNode().GetEngine()) platform::ToastOverlay::Show(*engine, text);
}

void RegistrationManager::Send(RequestType requestType, const std::string& body) {
    if (!WebServices::instance) {
        platform::LogWarning("no web client: " + std::string(RequestTypeName(requestType)) + " is not sent");
        // No answer will come to close the loading screen, so it is closed here.
        CloseLoading();
        return;
    }
    // The screen may close while the request is out; its answer then goes nowhere.
    WebServices::instance->SendRequest(
        requestType, body, true, true,
        [screen = platform::NodeRef(GetNode())](RequestType type, const std::string& serverResponse,
                                                bool isShowErrorMessage, const std::string& errorMessage) {
            platform::Node* node = screen.Get();
            RegistrationManager* self = node ? node->GetComponent<RegistrationManager>() : nullptr;
            if (self) {
                self->OnServerResponseFound(type, serverResponse, isShowErrorMessage, errorMessage);
            } else if (MainMenuController::instance) {
                // The loading screen belongs to the menu controller and outlives this component.
                // With nobody left to receive the answer, it has to be taken down here or it would
                // stay over the menu.
                MainMenuController::instance->DestroyScreen(MainMenuScreens::LoadingScreen);
            }
        });
}

// Uses the number and password already in the record, so it needs no input fields; it follows a
// confirmed code.
void RegistrationManager::SendStoredCredentialsLogin() {
    if (!WebServices::instance) return;
    Send(RequestType::Login,
         platform::WriteJson(LoginExchange::Body(Player(), WebServices::instance->GetDevice().uniqueIdentifier)));
}

void RegistrationManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                                bool isShowErrorMessage, const std::string& errorMessage) {
    if (!GlobalGameManager::instance) return;
    // An error text comes before an empty answer, and either one ends the handling with a message.
    // If errors are not to be shown, both go on to the handlers, where text that cannot be parsed
    // is dropped.
    if (isShowErrorMessage && !errorMessage.empty()) {
        CloseLoading();
        return ShowMessage(errorMessage);
    }
    if (isShowErrorMessage && serverResponse.empty()) {
        CloseLoading();
        return ShowMessage(ServerResponseNotFound);
    }
    // Closed before the handlers run, because several of them raise it again for a follow-up
    // request; closing it afterwards would hide that one.
    CloseLoading();
    switch (requestType) {
        case RequestType::Registration: return OnRegistrationAnswer(serverResponse, isShowErrorMessage);
        case RequestType::Login: return OnLoginAnswer(serverResponse, isShowErrorMessage);
        case RequestType::OtpVerification: return OnOtpAnswer(serverResponse);
        case RequestType::ResendOtp: return OnResendAnswer(serverResponse);
        case RequestType::ForgotPassword: return OnForgotPasswordAnswer(serverResponse);
        case RequestType::UpdateDeviceId: return OnDeviceMoveAnswer(serverResponse);
        case RequestType::UpdateProfile: return OnUpdateProfileAnswer(serverResponse);
        default:
            platform::LogDebug("registration: no use for the answer to " + std::string(RequestTypeName(requestType)));
    }
}

void RegistrationManager::OnRegistrationAnswer(const std::string& answerText, bool isShowErrorMessage) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    const platform::Json& answer = parsed.value;
    if (!IsSuccessCode(answer)) {
        std::string failure = LoginExchange::FailureText(answer);
        // Tested first, so a blocked account is not sent to the login screen by one of the phrases
        // below.
        if (Contains(failure, LoginExchange::UserBlocked)) return ShowBlocked(failure);
        if (Contains(failure, "Email already exist")) {
            Toast("Email already exist Login to Continue");
            return ShowScreen(RegistrationScreens::Login);
        }
        if (Contains(failure, "Mobile already exist")) {
            Toast("Mobile already exist Login to Continue");
            return ShowScreen(RegistrationScreens::Login);
        }
        // The spelling is part of the phrase being searched for; changing it would change which
        // answers match.
        if (Contains(failure, "Socialid already exits")) {
            Toast("Account already exist Login to Continue");
            return ShowScreen(RegistrationScreens::Login);
        }
        if (isShowErrorMessage && !failure.empty()) {
            // ShowScreen does nothing if the registration is still open, so its fields keep what
            // the player typed.
            Menu()->ShowMessage(
                failure, [this] { ShowScreen(RegistrationScreens::Registration); }, "OK");
        }
        return;
    }
    // With nothing applied to the record there is no account to go on with, so neither a screen
    // nor the event follows.
    if (LoginExchange::ApplyResult(answer, Player(), false) == LoginExchange::Applied::Nothing) return;
    std::string message = MessageOf(answer);
    // The text must match exactly here, unlike the refusals above. Only this message leads to the
    // code screen; another one is merely shown.
    if (message == AccountRequests::OtpSentText) {
        Player().isMobileVerified = false;
        ShowScreen(RegistrationScreens::OTP_Verification);
    } else if (isShowErrorMessage) {
        ShowMessage(message);
    }
    GlobalGameManager::instance->sendEvents("af_registration");
}

void RegistrationManager::OnLoginAnswer(const std::string& answerText, bool isShowErrorMessage) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    const platform::Json& answer = parsed.value;
    if (LoginExchange::IsSuccess(answer)) {
        LoginExchange::ApplyResult(answer, Player());
        return OnLoggedIn();
    }
    std::string failure = LoginExchange::FailureText(answer);
    // Each of these cases has its own way forward, so they are handled even when errors are not to
    // be shown. The first phrase that matches wins.
    if (Contains(failure, LoginExchange::DeviceIdNotMatched)) return AskToMoveDevice();
    if (Contains(failure, LoginExchange::UserNotVerified)) {
        Player().isMobileVerified = false;
        return ShowScreen(RegistrationScreens::OTP_Verification);
    }
    if (Contains(failure, LoginExchange::UserBlocked)) return ShowBlocked(failure);
    // The Facebook account is not registered yet: the login turns into a registration with the id
    // and assertion already in the record. It cannot loop, since the second call sends a
    // registration and not a login.
    if (Contains(failure, LoginExchange::DataNotFound) && Player().loginType == LoginType::facebook) {
        return RegisterOrLoginWithSocialId(false);
    }
    if (!isShowErrorMessage || failure.empty()) return;
    if (Player().loginType == LoginType::facebook && Contains(failure, LoginExchange::IncorrectCredentials)) {
        // Number and Facebook session are dropped before the question, so whichever way the player
        // goes on, they do not carry over.
        Player().mobileNo.clear();
        if (FacebookHandller::instance) FacebookHandller::instance->LogOut();
        Menu()->ShowMessage(
            "Account not exist with this facebook account, Register with facebook?",
            [this] { ShowScreen(RegistrationScreens::Registration); }, nullptr, "Yes", "No");
        return;
    }
    ShowMessage(failure);
}

// The main menu takes over: the registration screen closes as the menu opens in its layer.
void RegistrationManager::OnLoggedIn() {
    GlobalGameManager* game = GlobalGameManager::instance;
    MainMenuController* menu = Menu();
    if (menu) menu->ShowScreen(MainMenuScreens::MainMenu);
    // Player() is the live record itself; this call hands it over with the values that the login
    // or the device move has just applied.
    game->SetPlayerPersonalDetails(Player());
    // The start-up component owns the steps after a login. The picture is loaded at once, and
    // again if the progress answer brings a readable record.
    if (MainMenuStartUp::instance) {
        MainMenuStartUp::instance->FetchPlayerProgressData();
        MainMenuStartUp::instance->DownloadUserProfilePicture();
        MainMenuStartUp::instance->UpdateAllTexts();
    }
}

void RegistrationManager::AskToMoveDevice() {
    Menu()->ShowMessage(
        DeviceMoveQuestion,
        [this] {
            // The answer may be given much later, so both managers are checked when "Yes" is
            // pressed. "No" has no action and leaves the player on the current screen.
            if (!GlobalGameManager::instance || !WebServices::instance) return;
            ShowLoading();
            Send(RequestType::UpdateDeviceId, platform::WriteJson(AccountRequests::UpdateDeviceIdBody(
                                                  Player(), WebServices::instance->GetDevice())));
        },
        nullptr, "Yes", "No");
}

void RegistrationManager::ShowBlocked(const std::string& failure) {
    // Only opens the portal. Unlike the start-up's treatment of a blocked account, this does not
    // close the game, so the player can try another one.
    Menu()->ShowMessage(
        failure + " Please contact us to unblock your account",
        [] { AccountRequests::OpenInBrowser(GameConstant::GAME_PORTAL_URL); }, "Contact Us");
}

void RegistrationManager::OnOtpAnswer(const std::string& answerText) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    std::string message = MessageOf(parsed.value);
    if (!Contains(message, RegistrationSuccessful)) return ShowMessage(message);
    // A confirmed code does not log the player in by itself. This login does, and its answer
    // reaches OnLoggedIn.
    SendStoredCredentialsLogin();
    GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
}

void RegistrationManager::OnResendAnswer(const std::string& answerText) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    std::string message = MessageOf(parsed.value);
    // Both the success code and the exact text are required before the code screen opens.
    if (IsSuccessCode(parsed.value) && message == AccountRequests::OtpSentText) {
        // Has an effect when the resend followed a change of number; if it came from the code
        // screen itself, that screen is found open and stays. The message is shown after the
        // switch.
        ShowScreen(RegistrationScreens::OTP_Verification);
        return ShowMessage(message);
    }
    ShowMessage(message == "Invalid User" ? "Invalid user." : message);
}

void RegistrationManager::OnForgotPasswordAnswer(const std::string& answerText) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    if (SuccessContainsOne(parsed.value)) {
        // The player needs the login screen next to enter the password that was sent.
        ShowScreen(RegistrationScreens::Login);
        return ShowMessage("Password is sent on your mobile number.");
    }
    ShowMessage(MessageOf(parsed.value));
}

void RegistrationManager::OnDeviceMoveAnswer(const std::string& answerText) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    std::string message = MessageOf(parsed.value);
    if (!Contains(message, "Device Id updated successfully")) {
        // An answer without a message still gets a text, so the player is not shown an empty box.
        return ShowMessage(message.empty() ? ServerResponseNotFound : message);
    }
    // If the move cannot be applied to the record, the player is not treated as logged in.
    if (!AccountRequests::ApplyDeviceMove(parsed.value, Player())) return;
    OnLoggedIn();
}

void RegistrationManager::OnUpdateProfileAnswer(const std::string& answerText) {
    platform::JsonResult parsed = platform::ParseJson(answerText);
    if (!parsed.ok()) return;
    if (!IsSuccessCode(parsed.value)) return ShowMessage(MessageOf(parsed.value));
    ShowMessage(AccountRequests::OtpSentText);
    // The code for the new number is requested separately, and OnResendAnswer then opens the code
    // screen. The number comes from the record, where SubmitChangeMobile has put it.
    ReSendOtp(Player().mobileNo);
}
