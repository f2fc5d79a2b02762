#pragma once

#include "core/RequestType.h"
#include "platform/InputField.h"
#include "screens/BackKeyListener.h"
#include "screens/ScreenController.h"

#include <string>
#include <string_view>

// The profile menu: the way to the profile, KYC and transaction screens and to the support chat, the
// password change and the log-out. Its template names the password pop-up "ChangePasswordPopUp" with the
// fields "Panel/OldPassword", "Panel/NewPassword" and "Panel/ConfirmPassword", and shows the player under
// "Player/Name" and "Player/Picture".
//
// A press is ignored while the scene's button lock is on; otherwise it clicks, locks, and acts. The back key
// and the back buttons close the password pop-up first.
class PlayerProfileMenuHandller : public ScreenController, public BackKeyListener {
public:
    static PlayerProfileMenuHandller* instance;
    static constexpr const char* CountryCode = "91";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ToggleChangePassowordPopUp(bool isShow);
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnClickOnBackKey() override;
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    bool IsChangePasswordShown() const;
    const std::string& SupportPhone() const { return supportPhone; }
    // The chat prefix (a setting), the country code, then the number.
    static std::string ChatAddress(const std::string& number);

protected:
    std::string FindElements() override;

private:
    void SubmitChangePassword();
    void AskToLogOut();
    void Send(RequestType requestType, const std::string& body, bool withLoadingScreen);
    void OnSupportNumbersAnswer(const std::string& serverResponse);
    void OnChangePasswordAnswer(const std::string& serverResponse);
    static void Toast(const std::string& text);

    platform::Node* changePasswordPopUp = nullptr;
    platform::InputField* oldPassowordField = nullptr;
    platform::InputField* newPassordField = nullptr;
    platform::InputField* confirmPasswordField = nullptr;
    std::string supportPhone;
};
