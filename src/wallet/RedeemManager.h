#pragma once

#include "core/RequestType.h"
#include "screens/ScreenController.h"
#include "wallet/KycDetails2.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class InputField;
class Node;
class Text;
}  // namespace platform

class TransactionRecord;

// The withdrawal screen's pages, one on show at a time.
enum class RedeemScreens {
    WithdrawalScreen = 0,
    PaytmScreen = 1,
    BanktransferScreen = 2,
    WithdrawalHistoryScreen = 3,
};
constexpr int RedeemScreenCount = 4;

// The withdrawal screen: the available balance paid out to a Paytm number or, with an approved KYC, to the
// bank account of the KYC, and the player's transactions. Every amount is checked against the bounds here
// before anything is sent; the back end checks again and has the last word. After an accepted payout the
// balances are asked for again and the player goes back to the main menu.
class RedeemManager : public ScreenController {
public:
    static RedeemManager* instanse;
    static constexpr std::array<std::string_view, RedeemScreenCount> ScreenPaths{
        "Pages/WithdrawalScreen", "Pages/PaytmScreen", "Pages/BanktransferScreen", "Pages/WithdrawalHistoryScreen"};
    static constexpr const char* KycPromptText = "Your KYC is not completed, please make sure to submit all details.";
    static constexpr const char* WithdrawnText = "Amount withdrawal successfuly.";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Init();
    void showScreen(RedeemScreens screen);
    void showBankStatus();
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    RedeemScreens CurrentScreen() const { return currentActiveScreen; }
    float TotalRedeemableWallet() const { return totalRedeemableWallet; }
    const std::optional<KycDetails2>& KycDetails() const { return kycDetails; }

protected:
    std::string FindElements() override;

private:
    void BankWithdraw();
    void PaytmWithdraw();
    static void OpenKycBankDetails();
    static void ShowKycPrompt();
    // The amount field read for a payout, or nothing after the message that refuses it.
    std::optional<float> ReadAmount(const platform::InputField& field);
    void SendWithdraw(RequestType requestType, const std::string& body);
    void SendLogin();
    void Send(RequestType requestType, const std::string& body, bool withLoading);
    void OnKycAnswer(const platform::Json& answer);
    void OnBankAnswer(const platform::Json& answer);
    void OnPaytmAnswer(const platform::Json& answer);
    void OnLoginAnswer(const platform::Json& answer);

    float redeemMinimumAmount = 100;
    float redeemPaytmMinimumAmount = 50;
    float totalRedeemableWallet = 0;
    float selectedAmount = 0;
    platform::InputField* withdrawAmountField = nullptr;
    platform::InputField* withdrawPaytmField = nullptr;
    platform::InputField* panMobileNumber = nullptr;
    platform::Text* accoundHolderName = nullptr;
    platform::Text* accountNumber = nullptr;
    platform::Text* bankName = nullptr;
    platform::Text* IfscCode = nullptr;
    std::optional<std::string> userMobileNumber;  // none until the KYC details arrive
    std::optional<KycDetails2> kycDetails;
    std::array<platform::Node*, RedeemScreenCount> screens{};
    TransactionRecord* history = nullptr;
    RedeemScreens currentActiveScreen = RedeemScreens::WithdrawalScreen;
};
