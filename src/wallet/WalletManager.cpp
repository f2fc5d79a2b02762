/*
 * Runs the wallet's sub-screens and carries its requests to the back end and its answers back to
 * the labels. Button presses enter at OnClickOnButton, which switches sub-screen or submits an
 * amount. Requests leave through Send, and answers return through OnServerResponseFound. A login
 * answer is written into the game manager's player record, and the active sub-screen is then drawn
 * again from that record. A visit to the payment page spans several calls, so its amount, the old
 * balance and a flag wait in fields until WeighDeposit compares them. FindElements must have
 * succeeded before the labels and fields are used.
 */
#include "wallet/WalletManager.h"

#include "core/GlobalGameManager.h"
#include "platform/InputField.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "platform/Toggle.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/LoginExchange.h"
#include "services/Utility.h"
#include "services/WebServices.h"
#include "wallet/AmountText.h"
#include "wallet/NativeFunctionalityIntegration.h"

WalletManager* WalletManager::instance = nullptr;

namespace {

constexpr const char* WithdrawSentText = "Withdraw request is sent, amount will credit to your account within 24 hours";
constexpr const char* KycNotApprovedText = "Your KYC is not approved yet, please make sure your KYC details are filled";

// Adds a failed path to the list and goes on, so a single error can name several absent elements.
// A node that exists but lacks the wanted component counts as missing too.
template <typename T>
T* ComponentAt(platform::Node& root, std::string_view path, std::string& missing) {
    platform::Node* node = root.Find(path);
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component) missing += " " + std::string(path);
    return component;
}

// Points at the game manager's own record, so changes made through it are changes to the shared
// player. It is null while no game manager exists, and callers must allow for that.
PlayerPersonalDetails* Player() {
    return GlobalGameManager::instance ? &GlobalGameManager::instance->GetPlayerPersonalDetails() : nullptr;
}

void ShowMenuMessage(const std::string& text, ScreenCallback onOk = nullptr) {
    if (MainMenuController::instance) MainMenuController::instance->ShowMessage(text, std::move(onOk), "OK");
}

void OpenMainMenu() {
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
}

}  // namespace

// Returns an empty string when everything was found, otherwise the error text. Sub-screens are
// looked for first and end the search if one is absent, because each element below would then be
// reported as well. Without the deposit screen the answer is just "the wallet lacks
// Screens/AddMoney".
std::string WalletManager::FindElements() {
    platform::Node& root = GetNode();
    std::string missing;
    for (int i = 0; i < WalletScreenCount; ++i) {
        screens[static_cast<std::size_t>(i)] = root.Find(ScreenPaths[static_cast<std::size_t>(i)]);
        if (!screens[static_cast<std::size_t>(i)])
            missing += " " + std::string(ScreenPaths[static_cast<std::size_t>(i)]);
    }
    if (!missing.empty()) return "the wallet lacks" + missing;
    mainWallet = ComponentAt<platform::Text>(root, "Screens/Menu/MainWallet/Value", missing);
    winWallet = ComponentAt<platform::Text>(root, "Screens/Menu/WinWallet/Value", missing);
    bonus = ComponentAt<platform::Text>(root, "Screens/Menu/Bonus/Value", missing);
    virtualCoins = ComponentAt<platform::Text>(root, "Screens/Menu/VirtualCoins/Value", missing);
    // The result is dropped on purpose: this lookup, like those of CurrentBalance and the other
    // Desc, only proves that the text exists. UpdateScreenGraphics finds these texts again and
    // uses them without a null check.
    ComponentAt<platform::Text>(root, "Screens/AddMoney/Desc", missing);
    addMoneyInputField = ComponentAt<platform::InputField>(root, "Screens/AddMoney/Amount", missing);
    ComponentAt<platform::Text>(root, "Screens/WithdrawMoney/CurrentBalance", missing);
    ComponentAt<platform::Text>(root, "Screens/WithdrawMoney/Desc", missing);
    withdrawMoneyInputField = ComponentAt<platform::InputField>(root, "Screens/WithdrawMoney/Amount", missing);
    mobilenumberInputField = ComponentAt<platform::InputField>(root, "Screens/WithdrawMoney/Mobile", missing);
    banktoggle = ComponentAt<platform::Toggle>(root, "Screens/WithdrawMoney/Bank", missing);
    paytmtoggle = ComponentAt<platform::Toggle>(root, "Screens/WithdrawMoney/Paytm", missing);
    return missing.empty() ? "" : "the wallet lacks" + missing;
}

void WalletManager::Awake() {
    ScreenController::Awake();
    instance = this;
    if (!IsBound()) return;
    banktoggle->SetOnValueChanged([this](bool isOn) { banktoffle(isOn); });
    paytmtoggle->SetOnValueChanged([this](bool isOn) { paytmtoggle1(isOn); });
}

// Draws the balances already held first, then asks for new ones. The mobile field is set by hand
// from the toggle's starting state, because the toggle handlers run only on a change.
void WalletManager::Start() {
    if (!IsBound()) return;
    ShowScreen(WalletScreens::Menu);
    ShowMobileField(paytmtoggle->IsOn());
    FetchUserData();
}

void WalletManager::OnDestroy() {
    // If another wallet has already taken over the pointer, destroying this one must not clear it.
    if (instance == this) instance = nullptr;
}

platform::Node* WalletManager::GetScreen(WalletScreens screenName) const {
    return screens[static_cast<std::size_t>(screenName)];
}

// Hides every sub-screen before showing one, which keeps GetActiveScreen unambiguous. Showing also
// redraws, so going to AddMoney or WithdrawMoney, even when already there, empties the amount
// typed.
void WalletManager::ShowScreen(WalletScreens screenName) {
    for (platform::Node* screen : screens) {
        if (screen) screen->SetActive(false);
    }
    if (platform::Node* screen = GetScreen(screenName)) screen->SetActive(true);
    UpdateScreenGraphics(screenName);
}

WalletScreens WalletManager::GetActiveScreen() const {
    for (int i = 0; i < WalletScreenCount; ++i) {
        platform::Node* screen = screens[static_cast<std::size_t>(i)];
        if (screen && screen->IsActiveSelf()) return static_cast<WalletScreens>(i);
    }
    return WalletScreens::Menu;
}

// Fills a sub-screen from the player record and does nothing without a player or when the elements
// were not bound. That check is what permits the unchecked dereferences below.
void WalletManager::UpdateScreenGraphics(WalletScreens screenName) {
    const PlayerPersonalDetails* player = Player();
    if (!player || !IsBound()) return;
    platform::Node& screen = *GetScreen(screenName);
    switch (screenName) {
        case WalletScreens::Menu:
            mainWallet->SetText(player->mainWallet);
            winWallet->SetText(player->winWallet);
            bonus->SetText(player->bonus);
            virtualCoins->SetText("000");
            return;
        case WalletScreens::AddMoney:
            screen.Find("Desc")->GetComponent<platform::Text>()->SetText("Minimum amount to deposit is " +
                                                                         std::to_string(MIN_AMOUNT_TO_DEPOSIT));
            addMoneyInputField->SetText("");
            return;
        case WalletScreens::WithdrawMoney: {
            std::int64_t withdrawable = AmountText::WholePartOf(player->winWallet);
            std::string minimum = std::to_string(MIN_AMOUNT_TO_WITHDRAW);
            screen.Find("CurrentBalance")
                ->GetComponent<platform::Text>()
                ->SetText("Withdrawable Amount : " + std::to_string(withdrawable));
            // The limit itself is enough: 100 withdrawable gives "minimum of 100 and maximum 100",
            // while 99 gives the text about insufficient balance.
            screen.Find("Desc")->GetComponent<platform::Text>()->SetText(
                withdrawable >= MIN_AMOUNT_TO_WITHDRAW
                    ? "You can withdraw minimum of " + minimum + " and maximum " + std::to_string(withdrawable)
                    : "Minimum withdrawable amount is " + minimum + ", you dont have sufficient balance to withdraw");
            withdrawMoneyInputField->SetText("");
            return;
        }
        case WalletScreens::WebView: return;
    }
}

// Together with paytmtoggle1 this makes the two toggles a pair in which one is chosen: turning
// either off turns the other on. The mobile field follows the Paytm choice. Should SetIsOn report
// its change, the other handler asks for the same end state, so the two cannot disagree.
void WalletManager::banktoffle(bool isOn) {
    if (isOn) {
        paytmtoggle->SetIsOn(false);
        ShowMobileField(false);
        return;
    }
    ShowMobileField(true);
    paytmtoggle->SetIsOn(true);
}

void WalletManager::paytmtoggle1(bool isOn) {
    if (isOn) {
        banktoggle->SetIsOn(false);
        ShowMobileField(true);
        return;
    }
    ShowMobileField(false);
    banktoggle->SetIsOn(true);
}

// Hidden by scale, so the field keeps its text and its place in the layout.
void WalletManager::ShowMobileField(bool isShown) {
    double scale = isShown ? 1 : 0;
    mobilenumberInputField->GetNode().Rect().scale = {scale, scale};
}

// Presses are dropped while the menu's button lock is held, and the lock is taken before acting so
// that a quick second press does not submit twice. The back key calls OnClickOnBack directly and
// so passes by both the lock and the click sound.
void WalletManager::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) return;
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        OnClickOnBack();
    } else if (eventName == "addMoney") {
        ShowScreen(WalletScreens::AddMoney);
    } else if (eventName == "withdrawMoney") {
        // A missing player counts as not approved, so the withdrawal form opens only for a known
        // player with approved KYC. Others are offered the way to the KYC screen.
        if (Player() && Player()->isKycApproved) {
            ShowScreen(WalletScreens::WithdrawMoney);
            return;
        }
        menu->ShowMessage(
            KycNotApprovedText, [] { MainMenuController::instance->ShowScreen(MainMenuScreens::KYC); }, nullptr, "KYC",
            "Cancel");
    } else if (eventName == "submitAddMoney") {
        SubmitDeposit();
    } else if (eventName == "submitWithdrawMoney") {
        SubmitWithdrawal();
    }
}

// Must name the same events as the chain in OnClickOnButton; an event added there alone would be
// reported as unknown.
ButtonEventKind WalletManager::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "back" || eventName == "addMoney" || eventName == "withdrawMoney" ||
                 eventName == "submitAddMoney" || eventName == "submitWithdrawMoney";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

// Each check ends with a toast and leaves the form as it was, so the player can correct the
// amount. An amount of 49 is turned down, 50 goes on to the payment page.
void WalletManager::SubmitDeposit() {
    const std::string& typed = addMoneyInputField->GetText();
    if (typed.empty()) {
        Toast("Please enter amount to deposit");
        return;
    }
    std::optional<std::int64_t> amount = AmountText::ReadWhole(typed);
    if (!amount) {
        Toast("Please enter the amount to deposit in whole rupees");
        return;
    }
    if (*amount < MIN_AMOUNT_TO_DEPOSIT) {
        Toast("Minimum amount to deposit is " + std::to_string(MIN_AMOUNT_TO_DEPOSIT));
        return;
    }
    // The amount is held by reference to what the field returned. Drawing WebView leaves the input
    // fields alone, whereas drawing AddMoney would clear this one before the amount is used.
    ShowScreen(WalletScreens::WebView);
    const PlayerPersonalDetails* player = Player();
    ShowWebView(Utility::GetOrderId("A", 14), player ? player->userId : "", typed);
}

void WalletManager::ShowWebView(const std::string& orderId, const std::string& customerId, const std::string& amount) {
    ShowScreen(WalletScreens::WebView);
    // Kept for WeighDeposit, which reports it if the balance has not risen. Text that is no whole
    // number is remembered as 0.
    amountclicked = static_cast<std::int32_t>(AmountText::ReadWhole(amount).value_or(0));
    // The payment page takes its data as path segments in this order: order "X", customer "41" and
    // amount "50" end the address in "X/41/50/false".
    std::string address = GameConstant::PAYTM_PAYMENT_URL + orderId + "/" + customerId + "/" + amount + "/false";
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->OpenWebView(address);
}

void WalletManager::SubmitWithdrawal() {
    const std::string& typed = withdrawMoneyInputField->GetText();
    if (typed.empty()) {
        Toast("Please enter amount to withdraw");
        return;
    }
    std::optional<std::int64_t> amount = AmountText::ReadWhole(typed);
    if (!amount) {
        Toast("Please enter the amount to withdraw in whole rupees");
        return;
    }
    if (*amount < MIN_AMOUNT_TO_WITHDRAW) {
        Toast("Minimum amount to withdraw is " + std::to_string(MIN_AMOUNT_TO_WITHDRAW));
        return;
    }
    // A mobile number is demanded only for Paytm. For a bank withdrawal the field is hidden, so
    // the number from the player record is sent instead.
    bool toPaytm = paytmtoggle->IsOn();
    if (toPaytm && mobilenumberInputField->GetText().empty()) {
        Toast("Please enter valid mobile number");
        return;
    }
    const PlayerPersonalDetails* player = Player();
    platform::Json body = platform::Json::object();
    body["userId"] = player ? player->userId : "";
    body["withdrawAmount"] = typed;
    body["paymentType"] = toPaytm ? "paytm" : "bank";
    body["userMobileNo"] = toPaytm ? mobilenumberInputField->GetText() : (player ? player->mobileNo : "");
    body["orderId"] = Utility::GetOrderId("B", 14);
    // Goes up before the request leaves, since OnServerResponseFound takes it down before looking
    // at the answer.
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    Send(RequestType::WithdrawBank, platform::WriteJson(body));
}

// From the menu this leaves the wallet; from any other sub-screen it returns to the menu. Leaving
// the payment page also starts the check whether the deposit arrived.
void WalletManager::OnClickOnBack() {
    WalletScreens active = GetActiveScreen();
    if (active == WalletScreens::Menu) {
        OpenMainMenu();
        return;
    }
    if (active == WalletScreens::WebView) {
        // The flag and the old balance must be stored before the request goes out, because the
        // answer overwrites the player's balance and WeighDeposit needs the earlier one to compare
        // with.
        clickedonbackbutton = true;
        const PlayerPersonalDetails* player = Player();
        lastwalletcoins = static_cast<std::int32_t>(player ? AmountText::WholePartOf(player->mainWallet) : 0);
        FetchUserData();
        if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
            native->CloseWebView();
    }
    ShowScreen(WalletScreens::Menu);
}

void WalletManager::FetchUserData() {
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    SendLogin();
}

void WalletManager::SendLogin() {
    const PlayerPersonalDetails* player = Player();
    if (!player || !WebServices::instance) return;
    platform::Json body = LoginExchange::Body(*player, WebServices::instance->GetDevice().uniqueIdentifier);
    Send(RequestType::Login, platform::WriteJson(body));
}

void WalletManager::Send(RequestType requestType, const std::string& body) {
    if (!WebServices::instance) {
        platform::LogError("the wallet cannot reach the back end: no web client runs");
        return;
    }
    // The callback holds a reference to the node instead of this, as the wallet may be gone by the
    // time the answer comes. The answer is then dropped.
    WebServices::instance->SendRequest(
        requestType, body, true, true,
        [screen = platform::NodeRef(GetNode())](RequestType type, const std::string& answer, bool show,
                                                const std::string& error) {
            platform::Node* node = screen.Get();
            auto* wallet = node ? node->GetComponent<WalletManager>() : nullptr;
            if (wallet) wallet->OnServerResponseFound(type, answer, show, error);
        });
}

// The loading screen goes first, so no early return leaves it standing. An error text outranks an
// empty answer, and both are silent when messages are not wanted. Confirming either message leads
// to the main menu.
void WalletManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                          bool isShowErrorMessage, const std::string& errorMessage) {
    if (MainMenuController::instance) MainMenuController::instance->DestroyScreen(MainMenuScreens::LoadingScreen);
    if (!errorMessage.empty()) {
        if (isShowErrorMessage) ShowMenuMessage(errorMessage, OpenMainMenu);
        return;
    }
    if (serverResponse.empty()) {
        if (isShowErrorMessage) ShowMenuMessage("Server response not found", OpenMainMenu);
        return;
    }
    if (requestType == RequestType::WithdrawBank) {
        OnWithdrawAnswer(serverResponse);
    } else if (requestType == RequestType::Login) {
        OnLoginAnswer(serverResponse);
    }
}

void WalletManager::OnWithdrawAnswer(const std::string& serverResponse) {
    platform::Json answer = platform::ParseJson(serverResponse).value;
    const platform::Json* success = platform::FindMember(answer, "success");
    // Both signs of success must agree: the general check and a "success" member that reads as 1.
    // An absent or non-numeric member fails the comparison, and the answer's "msg" is shown
    // instead.
    if (LoginExchange::IsSuccess(answer) && success && platform::JsonText(*success) &&
        AmountText::ReadWhole(*platform::JsonText(*success)) == 1) {
        ShowMenuMessage(WithdrawSentText);
        // The request changes nothing in the local record, so the balances are asked for again.
        FetchUserData();
        ShowScreen(WalletScreens::Menu);
        return;
    }
    ShowMenuMessage(platform::MemberText(answer, "msg").value_or(""));
}

void WalletManager::OnLoginAnswer(const std::string& serverResponse) {
    platform::Json answer = platform::ParseJson(serverResponse).value;
    PlayerPersonalDetails* player = Player();
    if (!player || !LoginExchange::IsSuccess(answer)) return;
    const platform::Json* result = platform::FindMember(answer, "result");
    // Read from the answer itself to learn whether it carries a balance at all. Without one the
    // deposit is not weighed, and the flag stays up for a later answer.
    std::string mainWalletNow = result ? platform::MemberText(*result, "mainWallet").value_or("") : std::string();
    // An answer applied only in part stops here: no deposit is weighed and nothing is redrawn.
    if (LoginExchange::ApplyResult(answer, *player) != LoginExchange::Applied::Completely) return;
    if (!mainWalletNow.empty()) WeighDeposit(mainWalletNow);
    GlobalGameManager::instance->SetPlayerPersonalDetails(*player);
    ShowScreen(GetActiveScreen());
}

// The first balance that arrives after the player left the payment page tells whether his money came.
void WalletManager::WeighDeposit(const std::string& mainWalletNow) {
    if (!clickedonbackbutton) return;
    // Lowered before reporting, so one visit to the payment page yields one event and later
    // refreshes yield none.
    clickedonbackbutton = false;
    // With 120 before and 170 now, success is reported with "50". With 120 still there, or less,
    // failure is reported with the amount that was asked for.
    std::int64_t risen = AmountText::WholePartOf(mainWalletNow) - lastwalletcoins;
    if (risen > 0) {
        GlobalGameManager::instance->sendEventsMoney("af_MoneyLoadSuccess", std::to_string(risen));
    } else {
        GlobalGameManager::instance->sendEventsMoney("af_MoneyLoadFailed", std::to_string(amountclicked));
    }
}

void WalletManager::Toast(const std::string& text) const {
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->showToastMessage(text);
}
