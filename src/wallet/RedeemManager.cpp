/*
 * Runs the withdrawal screen: it checks the amount the player typed, posts a bank or Paytm payout
 * and reacts to the answer. Button events enter through OnClickOnButton, which switches the page,
 * opens the KYC or starts a payout. Requests leave through Send, and their answers come back
 * through OnServerResponseFound, which picks the handler by request type. A confirmed payout sends
 * a login request, whose answer refreshes the player's record and leads back to the main menu.
 * FindElements has to bind the elements first, because the later steps use them without null
 * tests.
 */
#include "wallet/RedeemManager.h"

#include "core/GlobalGameManager.h"
#include "platform/InputField.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/LoginExchange.h"
#include "services/Utility.h"
#include "services/WebServices.h"
#include "wallet/AmountText.h"
#include "wallet/TransactionRecord.h"

RedeemManager* RedeemManager::instanse = nullptr;

namespace {

constexpr const char* NoResponseText = "Server response not found.";
constexpr const char* InvalidAmountText = "Please Enter valid amount to withdraw";
// Searched for inside the back end's message by OnBankAnswer, so it has to match the server's
// wording exactly; the player sees BankUnderHundredText instead.
constexpr const char* BankUnderHundredAnswer = "Withdraw amount should be greater than or equal 100";
constexpr const char* BankUnderHundredText =
    "Withdraw amount should be greater than or equal to 100. If you want to withdraw this amount then use Paytm "
    "transfer.";

// Null while no game manager exists. Otherwise it points at the object the manager returns by
// reference, so callers must test it before use.
PlayerPersonalDetails* Player() {
    return GlobalGameManager::instance ? &GlobalGameManager::instance->GetPlayerPersonalDetails() : nullptr;
}

void ShowMenuMessage(const std::string& text) {
    if (MainMenuController::instance) MainMenuController::instance->ShowMessage(text, nullptr, "OK");
}

// Empty when the answer has no "success" member or it gives no integer. An empty result equals no
// number, so comparing it with 1 treats a missing code as not successful.
std::optional<std::int64_t> SuccessCode(const platform::Json& answer) {
    const platform::Json* success = platform::FindMember(answer, "success");
    return success ? platform::JsonInteger(*success) : std::nullopt;
}

// Appends the path to the missing list instead of stopping, so one pass of FindElements reports
// every gap at once.
platform::Text* TextAt(platform::Node& root, const std::string& path, std::string& missing) {
    platform::Node* node = root.Find(path);
    platform::Text* text = node ? node->GetComponent<platform::Text>() : nullptr;
    if (!text) missing += " " + path;
    return text;
}

platform::InputField* FieldAt(platform::Node& root, const std::string& path, std::string& missing) {
    platform::Node* node = root.Find(path);
    platform::InputField* field = node ? node->GetComponent<platform::InputField>() : nullptr;
    if (!field) missing += " " + path;
    return field;
}

}  // namespace

// An empty result means that everything was found. The order of ScreenPaths has to follow the
// values of RedeemScreens, because showScreen uses the enum value as an index into screens; here
// index 1 is the Paytm page, 2 the bank page and 3 the history.
std::string RedeemManager::FindElements() {
    platform::Node& root = GetNode();
    std::string missing;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        screens[i] = root.Find(ScreenPaths[i]);
        if (!screens[i]) missing += " " + std::string(ScreenPaths[i]);
    }
    const std::string paytm(ScreenPaths[1]);
    const std::string bank(ScreenPaths[2]);
    withdrawPaytmField = FieldAt(root, paytm + "/Amount", missing);
    panMobileNumber = FieldAt(root, paytm + "/Mobile", missing);
    withdrawAmountField = FieldAt(root, bank + "/Amount", missing);
    accoundHolderName = TextAt(root, bank + "/Details/AccountHolderName/Value", missing);
    accountNumber = TextAt(root, bank + "/Details/AccountNo/Value", missing);
    bankName = TextAt(root, bank + "/Details/BankName/Value", missing);
    IfscCode = TextAt(root, bank + "/Details/IfscCode/Value", missing);
    platform::Node* historyPage = root.Find(std::string(ScreenPaths[3]) + "/History");
    history = historyPage ? historyPage->GetComponent<TransactionRecord>() : nullptr;
    if (!history) missing += " " + std::string(ScreenPaths[3]) + "/History with its TransactionRecord";
    // Each missing path brings its own leading space, so the list can follow "lacks" directly.
    return missing.empty() ? "" : "the withdrawal screen lacks" + missing;
}

void RedeemManager::Awake() {
    ScreenController::Awake();
    instanse = this;
}

void RedeemManager::Start() {
    // With elements unbound, showScreen would dereference null pages, so nothing is started at
    // all.
    if (!IsBound()) return;
    Init();
    // The bank and Paytm minimums differ: an amount of 75 is refused for a bank transfer but
    // passes the Paytm minimum.
    redeemMinimumAmount = 100;
    redeemPaytmMinimumAmount = 50;
    const PlayerPersonalDetails* player = Player();
    // Both payouts compare against this balance, read once as the screen starts. Without a player
    // it is 0, so no positive amount gets through.
    totalRedeemableWallet = player ? AmountText::ReadBalance(player->coins) : 0;
    showScreen(RedeemScreens::WithdrawalScreen);
}

void RedeemManager::OnDestroy() {
    // Clears the pointer only if it still names this object, so a newer screen that registered
    // itself in the meantime stays reachable.
    if (instanse == this) instanse = nullptr;
}

void RedeemManager::Init() {
    // Details fetched earlier are kept and no request goes out; otherwise OnKycAnswer stores the
    // answer and fills the bank labels.
    if (kycDetails && kycDetails->IsFetched()) return;
    const PlayerPersonalDetails* player = Player();
    platform::Json body = platform::Json::object();
    body["userId"] = player ? player->userId : "";
    Send(RequestType::GetKycDetails, platform::WriteJson(body), true);
}

void RedeemManager::showScreen(RedeemScreens screen) {
    // Every page is hidden before the chosen one is shown, so the previous page need not be known
    // and only one stays active.
    for (platform::Node* page : screens) {
        if (page) page->SetActive(false);
    }
    screens[static_cast<std::size_t>(screen)]->SetActive(true);
    currentActiveScreen = screen;
    // Opening the bank page overwrites its amount field with the selected amount; opening any
    // other page resets that amount to 0.
    if (screen == RedeemScreens::BanktransferScreen) {
        withdrawAmountField->SetText(AmountText::Shortest(selectedAmount));
    } else {
        selectedAmount = 0;
    }
    if (screen == RedeemScreens::WithdrawalHistoryScreen) history->ShowFirstPage();
}

void RedeemManager::showBankStatus() {
    if (kycDetails) {
        accoundHolderName->SetText(kycDetails->accountHolderName);
        accountNumber->SetText(kycDetails->accountNo);
        bankName->SetText(kycDetails->bankName);
        IfscCode->SetText(kycDetails->ifscCode);
    }
    // Until this has run with a player present, the number stays unset and BankWithdraw sends null
    // in its place.
    if (const PlayerPersonalDetails* player = Player()) userMobileNumber = player->mobileNo;
}

void RedeemManager::OnClickOnButton(const std::string& eventName) {
    SoundManager::Play(Sounds::Click);
    MainMenuController* menu = MainMenuController::instance;
    // A press during the menu's button lock only makes the click sound. An accepted press sets the
    // lock before acting, so a quick second press does not post the same payout again.
    if (!menu || menu->ISButtonLock()) return;
    menu->ToggleButtonLock(true);
    // Read afresh on each press, because approval is required both to open the bank page and again
    // to withdraw from it.
    bool kycApproved = Player() && Player()->isKycApproved;
    if (eventName == "Paytm") {
        showScreen(RedeemScreens::PaytmScreen);
    } else if (eventName == "bankTransfer") {
        kycApproved ? showScreen(RedeemScreens::BanktransferScreen) : ShowKycPrompt();
    } else if (eventName == "withdralHistory") {
        showScreen(RedeemScreens::WithdrawalHistoryScreen);
    } else if (eventName == "BankWithdraw") {
        kycApproved ? BankWithdraw() : ShowKycPrompt();
    } else if (eventName == "PaytmWithdraw") {
        PaytmWithdraw();
    } else if (eventName == "kyc_bank") {
        OpenKycBankDetails();
    } else if (eventName == "back") {
        if (currentActiveScreen == RedeemScreens::WithdrawalScreen) {
            menu->ShowScreen(MainMenuScreens::MainMenu);
        } else {
            showScreen(RedeemScreens::WithdrawalScreen);
        }
    }
}

ButtonEventKind RedeemManager::KindOfEvent(std::string_view eventName) const {
    // These names have to match the branches of OnClickOnButton; a new event must be added in both
    // places, or it is reported as unknown.
    for (std::string_view known :
         {"Paytm", "bankTransfer", "withdralHistory", "BankWithdraw", "PaytmWithdraw", "kyc_bank", "back"}) {
        if (known == eventName) return ButtonEventKind::Handled;
    }
    return ButtonEventKind::Unknown;
}

// Both ways into the KYC from here come from a bank payout: the KYC opens on its bank page and its back
// returns to this screen (the main menu forgets both when it opens again).
void RedeemManager::ShowKycPrompt() {
    // The menu needs no test here, as OnClickOnButton has already returned without one. The
    // callback is a static function, so it does not depend on this screen still existing.
    MainMenuController::instance->ShowMessage(KycPromptText, OpenKycBankDetails, nullptr, "KYC Status", "Cancel");
}

void RedeemManager::OpenKycBankDetails() {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    // The page and the return flag are set before ShowScreen so that they are in place when the
    // KYC screen opens.
    menu->SetKycScreen(KYCScreens2::BankDetails);
    menu->isComeFromRedeem = true;
    menu->ShowScreen(MainMenuScreens::KYC);
}

// Shows the message itself when the text cannot be read or the amount is zero, so callers simply
// return on an empty result.
std::optional<float> RedeemManager::ReadAmount(const platform::InputField& field) {
    std::optional<float> amount = AmountText::ReadDecimal(field.GetText());
    if (!amount || *amount == 0) {
        ShowMenuMessage(InvalidAmountText);
        return std::nullopt;
    }
    return amount;
}

void RedeemManager::BankWithdraw() {
    std::optional<float> amount = ReadAmount(*withdrawAmountField);
    if (!amount) return;
    // Both limits are inclusive: with a balance of 250, the amounts 100 and 250 pass, while 99.5
    // and 250.5 are refused.
    if (*amount > totalRedeemableWallet || *amount < redeemMinimumAmount) {
        ShowMenuMessage("Withdraw amount should be in between " + AmountText::Shortest(redeemMinimumAmount) + " to " +
                        AmountText::Shortest(totalRedeemableWallet));
        return;
    }
    const PlayerPersonalDetails* player = Player();
    platform::Json body = platform::Json::object();
    body["userId"] = player ? player->userId : "";
    // Sends the text as typed rather than the parsed float, which keeps float rounding out of the
    // request.
    body["withdrawAmount"] = withdrawAmountField->GetText();
    body["paymentType"] = "bank";
    body["userMobileNo"] = userMobileNumber ? platform::Json(*userMobileNumber) : platform::Json(nullptr);
    body["orderId"] = nullptr;
    SendWithdraw(RequestType::WithdrawBank, platform::WriteJson(body));
}

void RedeemManager::PaytmWithdraw() {
    std::optional<float> amount = ReadAmount(*withdrawPaytmField);
    if (!amount) return;
    // The checks run in the order minimum, balance, mobile number, and the first failure alone is
    // reported.
    if (*amount < redeemPaytmMinimumAmount) {
        ShowMenuMessage("Withdraw amount should be greater than or equals to " +
                        std::to_string(static_cast<int>(redeemPaytmMinimumAmount)));
        return;
    }
    if (*amount > totalRedeemableWallet) {
        ShowMenuMessage("Withdraw amount should be less than or equals to your total amount");
        return;
    }
    const std::string& mobile = panMobileNumber->GetText();
    if (!Utility::IsValidMobileNo(mobile)) {
        ShowMenuMessage("Please enter valid mobile number which is linked with Paytm.");
        return;
    }
    const PlayerPersonalDetails* player = Player();
    platform::Json body = platform::Json::object();
    body["userId"] = player ? player->userId : "";
    body["withdrawAmount"] = withdrawPaytmField->GetText();
    // Larger Paytm payouts go through the withdrawal service's general request, marked as Paytm.
    if (*amount <= 100) {
        body["userMobileNo"] = mobile;
        SendWithdraw(RequestType::WithdrawPaytm, platform::WriteJson(body));
        return;
    }
    // Reached above 100 only: exactly 100 takes the branch before, 100.5 comes here. As answers
    // are routed by request type, this payout is answered in OnBankAnswer, not OnPaytmAnswer.
    body["paymentType"] = "paytm";
    body["userMobileNo"] = mobile;
    body["orderId"] = nullptr;
    SendWithdraw(RequestType::WithdrawBank, platform::WriteJson(body));
}

void RedeemManager::SendWithdraw(RequestType requestType, const std::string& body) { Send(requestType, body, true); }

void RedeemManager::SendLogin() {
    const PlayerPersonalDetails* player = Player();
    // The web client is needed before Send is reached, because the login body includes its device
    // identifier.
    if (!player || !WebServices::instance) return;
    platform::Json body = LoginExchange::Body(*player, WebServices::instance->GetDevice().uniqueIdentifier);
    Send(RequestType::Login, platform::WriteJson(body), false);
}

void RedeemManager::Send(RequestType requestType, const std::string& body, bool withLoading) {
    if (!WebServices::instance) {
        platform::LogError("the withdrawal screen cannot reach the back end: no web client runs");
        return;
    }
    // Comes after the web client test, since it is the answer that takes the loading screen down
    // again; without a request it would stay up.
    if (withLoading && MainMenuController::instance)
        MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    // The callback holds a node reference instead of this, because the screen may be gone when the
    // answer arrives. The component is looked up at that moment, and if it is not found the answer
    // is dropped.
    WebServices::instance->SendRequest(
        requestType, body, true, true,
        [screen = platform::NodeRef(GetNode())](RequestType type, const std::string& answer, bool show,
                                                const std::string& error) {
            platform::Node* node = screen.Get();
            auto* redeem = node ? node->GetComponent<RedeemManager>() : nullptr;
            if (redeem) redeem->OnServerResponseFound(type, answer, show, error);
        });
}

void RedeemManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                          bool isShowErrorMessage, const std::string& errorMessage) {
    // Done before anything else so that the loading screen closes on errors and empty answers too.
    if (MainMenuController::instance) MainMenuController::instance->DestroyScreen(MainMenuScreens::LoadingScreen);
    // An error text takes precedence over the body. With isShowErrorMessage false, failures end
    // here silently.
    if (!errorMessage.empty()) {
        if (isShowErrorMessage) ShowMenuMessage(errorMessage);
        return;
    }
    if (serverResponse.empty()) {
        if (isShowErrorMessage) ShowMenuMessage(NoResponseText);
        return;
    }
    platform::Json answer = platform::ParseJson(serverResponse).value;
    switch (requestType) {
        case RequestType::GetKycDetails: OnKycAnswer(answer); return;
        case RequestType::WithdrawBank: OnBankAnswer(answer); return;
        case RequestType::WithdrawPaytm: OnPaytmAnswer(answer); return;
        case RequestType::Login: OnLoginAnswer(answer); return;
        default: return;
    }
}

void RedeemManager::OnKycAnswer(const platform::Json& answer) {
    PlayerPersonalDetails* player = Player();
    if (!player) return;
    if (SuccessCode(answer) != 1) {
        ShowMenuMessage(platform::MemberText(answer, "msg").value_or(""));
        return;
    }
    // Read into a local first, so an answer that cannot be read leaves the details already held
    // untouched.
    std::optional<KycDetails2> read = KycDetails2::FromAnswer(answer, *player);
    if (!read) return;
    kycDetails = std::move(read);
    GlobalGameManager::instance->SetPlayerPersonalDetails(*player);
    showBankStatus();
}

// Also handles Paytm payouts above 100, which PaytmWithdraw sends as WithdrawBank.
void RedeemManager::OnBankAnswer(const platform::Json& answer) {
    if (!LoginExchange::IsSuccess(answer)) {
        ShowMenuMessage(NoResponseText);
        return;
    }
    std::optional<std::int64_t> success = SuccessCode(answer);
    std::string message = platform::MemberText(answer, "msg").value_or("");
    if (success == 1) {
        ShowMenuMessage(WithdrawnText);
        SendLogin();
        return;
    }
    // Code 2 alone is not enough: the message must also contain the minimum-amount text. Then the
    // player is offered the Paytm page; other refusals show the server's message.
    if (success == 2 && message.find(BankUnderHundredAnswer) != std::string::npos) {
        MainMenuController::instance->ShowMessage(
            BankUnderHundredText,
            [screen = platform::NodeRef(GetNode())] {
                platform::Node* node = screen.Get();
                if (auto* redeem = node ? node->GetComponent<RedeemManager>() : nullptr)
                    redeem->showScreen(RedeemScreens::PaytmScreen);
            },
            nullptr, "PayTm", "Cancel");
        return;
    }
    ShowMenuMessage(message);
}

void RedeemManager::OnPaytmAnswer(const platform::Json& answer) {
    std::optional<std::int64_t> success = SuccessCode(answer);
    if (LoginExchange::IsSuccess(answer)) {
        if (success != 1) return;
        ShowMenuMessage(WithdrawnText);
        SendLogin();
        return;
    }
    // Code 0 shows the server's own message; any other unsuccessful answer gets the general text.
    if (success == 0) {
        ShowMenuMessage(platform::MemberText(answer, "msg").value_or(""));
        return;
    }
    ShowMenuMessage(NoResponseText);
}

void RedeemManager::OnLoginAnswer(const platform::Json& answer) {
    PlayerPersonalDetails* player = Player();
    if (!player || !LoginExchange::IsSuccess(answer)) return;
    // An answer applied only in part neither stores the record nor leaves this screen.
    if (LoginExchange::ApplyResult(answer, *player) != LoginExchange::Applied::Completely) return;
    GlobalGameManager::instance->SetPlayerPersonalDetails(*player);
    MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
}
