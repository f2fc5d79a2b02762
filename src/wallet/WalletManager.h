#pragma once

#include "core/RequestType.h"
#include "screens/BackKeyListener.h"
#include "screens/ScreenController.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class InputField;
class Node;
class Text;
class Toggle;
}  // namespace platform

// The wallet's four sub-screens, one on show at a time.
enum class WalletScreens { Menu = 0, AddMoney = 1, WithdrawMoney = 2, WebView = 3 };
constexpr int WalletScreenCount = 4;

// The wallet screen: the balances, the deposit through the payment page, and a withdrawal request behind the
// KYC gate. Balances are never worked out here: they come from the back end's login answer, asked for when
// the screen opens and again when the player comes back from the payment page, which is the only way the
// game learns whether money arrived.
class WalletManager : public ScreenController, public BackKeyListener {
public:
    static WalletManager* instance;
    static constexpr int MIN_AMOUNT_TO_WITHDRAW = 100;
    static constexpr int MIN_AMOUNT_TO_DEPOSIT = 50;

    // Where the sub-screens sit under the screen's root, in the order of WalletScreens.
    static constexpr std::array<std::string_view, WalletScreenCount> ScreenPaths{
        "Screens/Menu", "Screens/AddMoney", "Screens/WithdrawMoney", "Screens/WebView"};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowScreen(WalletScreens screenName);
    void UpdateScreenGraphics(WalletScreens screenName);
    platform::Node* GetScreen(WalletScreens screenName) const;
    // The first sub-screen on show; Menu when none is.
    WalletScreens GetActiveScreen() const;
    void banktoffle(bool isOn);
    void paytmtoggle1(bool isOn);

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnClickOnBack();
    void OnClickOnBackKey() override { OnClickOnBack(); }
    void ShowWebView(const std::string& orderId, const std::string& customerId, const std::string& amount);
    void FetchUserData();
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    // What the player came back with from the payment page, until the next balance answer is weighed.
    bool HasLeftPaymentPage() const { return clickedonbackbutton; }

protected:
    std::string FindElements() override;

private:
    void SubmitDeposit();
    void SubmitWithdrawal();
    void SendLogin();
    void Send(RequestType requestType, const std::string& body);
    void OnWithdrawAnswer(const std::string& serverResponse);
    void OnLoginAnswer(const std::string& serverResponse);
    void WeighDeposit(const std::string& mainWalletNow);
    void ShowMobileField(bool isShown);
    void Toast(const std::string& text) const;

    std::array<platform::Node*, WalletScreenCount> screens{};
    platform::Text* mainWallet = nullptr;
    platform::Text* winWallet = nullptr;
    platform::Text* bonus = nullptr;
    platform::Text* virtualCoins = nullptr;
    platform::InputField* addMoneyInputField = nullptr;
    platform::InputField* withdrawMoneyInputField = nullptr;
    platform::InputField* mobilenumberInputField = nullptr;
    platform::Toggle* banktoggle = nullptr;
    platform::Toggle* paytmtoggle = nullptr;
    bool clickedonbackbutton = false;
    std::int32_t lastwalletcoins = 0;
    std::int32_t amountclicked = 0;
};
