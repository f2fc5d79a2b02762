#pragma once

#include "core/PlayerPersonalDetails.h"
#include "core/RequestType.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "screens/RegistrationScreenHost.h"
#include "screens/ScreenEnums.h"

#include <functional>
#include <string>

class MainMenuController;
class ScreenScript;
namespace platform {
class Node;
}

// The registration screen's controller: it shows one of the six sub-screens (registration, login, OTP,
// change of number, forgotten password, entry of a mobile number) inside the screen, validates what the
// player typed, sends the account requests and handles their answers. Custom accounts register with a user
// name, e-mail, mobile number and password and confirm the number by OTP; Facebook accounts sign in through
// the platform's identity provider, whose signed assertion is what the web API checks.
//
// Every refusal is shown in the main menu's message pop-up or a toast; nothing retries by itself.
class RegistrationManager : public platform::Component, public RegistrationScreenHost {
public:
    static RegistrationManager* instance;
    using MobileNumberCallback = std::function<void(const std::string& mobileNo)>;

    // `layer`: the child of the registration screen that holds the sub-screens.
    explicit RegistrationManager(std::string layer = "SubScreens") : layerPath_(std::move(layer)) {}

    void Awake() override;
    void OnDestroy() override;

    void ShowScreen(RegistrationScreens screen) override;
    // The showing sub-screen of that kind, or nullptr.
    ScreenScript* GetScreen(RegistrationScreens screen) const;
    void OnClickOnButton(const std::string& eventName, RegistrationScreens screen);
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);
    void OnClickOnForgotPassword(const std::string& mobileNo);
    void ReSendOtp(const std::string& mobileNo);
    // The identity provider's answer: the player's social id and name, and the signed assertion that proves
    // them (it travels as the password).
    void OnSocialLoginCompleted(const std::string& socialId, const std::string& socialName,
                                const std::string& assertion);
    void RegisterOrLoginWithSocialId(bool isLogin);
    void OnClickOnFbMobile(const std::string& mobileNo);
    void SetMobileNumberCallBackMethod(MobileNumberCallback callback);

    // The template of a sub-screen: "screens/registration/<name>".
    static std::string ScreenTemplate(RegistrationScreens screen);

private:
    MainMenuController* Menu() const;
    PlayerPersonalDetails& Player();
    platform::Node* Layer() const;
    platform::Routine ShowScreenLater(RegistrationScreens screen);
    void CreateScreen(RegistrationScreens screen);
    void ConnectButtons(platform::Node& subScreen, RegistrationScreens screen);
    std::string FieldText(RegistrationScreens screen, const char* path) const;
    void SetTermsTick(bool shown);
    bool IsTermsTickShown() const;
    void Back(RegistrationScreens screen);
    void Submit(RegistrationScreens screen);
    void SubmitRegistration();
    void SubmitLogin();
    void SubmitOtp();
    void SubmitChangeMobile();
    void SubmitForgotPassword();
    void SubmitEnteredMobile();
    void ShowMessage(const std::string& message);
    void ShowLoading();
    void CloseLoading();
    void Toast(const std::string& text);
    void Send(RequestType requestType, const std::string& body);
    void SendStoredCredentialsLogin();
    void OnRegistrationAnswer(const std::string& answerText, bool isShowErrorMessage);
    void OnLoginAnswer(const std::string& answerText, bool isShowErrorMessage);
    void OnLoggedIn();
    void AskToMoveDevice();
    void ShowBlocked(const std::string& failure);
    void OnOtpAnswer(const std::string& answerText);
    void OnResendAnswer(const std::string& answerText);
    void OnForgotPasswordAnswer(const std::string& answerText);
    void OnDeviceMoveAnswer(const std::string& answerText);
    void OnUpdateProfileAnswer(const std::string& answerText);

    std::string layerPath_;
    MobileNumberCallback OnMobileNumberSubmitCallBackMethod;
};
