/*
 * Fetches one page of the player's transactions, builds a row for each entry and steps between
 * pages. A fetch puts up the loading screen and sends the page number; the answer comes back
 * through OnServerResponseFound, which takes the loading screen down and passes a filled list to
 * SpawnHistoryData. The page number moves before the answer is known, so prevPageIndex keeps the
 * number to fall back on when an error is shown or the page is empty.
 */
#include "wallet/TransactionRecord.h"

#include "core/GlobalGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "platform/VerticalLayout.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/WebServices.h"

#include <charconv>
#include <cstdio>

namespace {

// Green for money that moved, red for money that did not, as everywhere on the money screens; amber for a
// withdrawal the operator has not decided yet: its money has left the wallet, so "Failed" would be false.
const platform::Color SucceededColour{0.12, 0.48, 0.23, 1};
const platform::Color FailedColour{0.70, 0.15, 0.12, 1};
const platform::Color PendingColour{0.80, 0.52, 0.05, 1};

// The text points at a string literal, so nobody has to own or free it.
struct StatusShown {
    const char* text;
    platform::Color colour;
};

// The order and the kind of match matter: "Yes" counts anywhere in the text and is tried first,
// "Pending" must be the whole text, and whatever is left, an empty status included, shows as
// failed.
StatusShown StatusOf(const std::string& transactionStatus) {
    if (transactionStatus.find("Yes") != std::string::npos) return {"Status : Success", SucceededColour};
    if (transactionStatus == "Pending") return {"Status : Pending", PendingColour};
    return {"Status : Failed", FailedColour};
}

void ShowMenuMessage(const std::string& text) {
    if (MainMenuController::instance) MainMenuController::instance->ShowMessage(text, nullptr, "OK");
}

// A child that is absent or has no text component is passed over, so a row template may leave a
// field out.
void SetChildText(platform::Node& row, std::string_view child, std::string text) {
    platform::Node* node = row.Find(child);
    platform::Text* label = node ? node->GetComponent<platform::Text>() : nullptr;
    if (label) label->SetText(std::move(text));
}

// A member that yields no text becomes an empty string, so the row still appears with its caption
// alone, such as "Amount : ".
std::string TextForm(const platform::Json& element, const char* member) {
    return platform::MemberText(element, member).value_or("");
}

// A number of `digits` digits at `at`, within [low, high].
std::optional<int> NumberAt(std::string_view text, std::size_t at, std::size_t digits, int low, int high) {
    // The length is tested before any character is read, so a short text gives no number instead
    // of a read past its end.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Each digit shifts the earlier ones one place left: "12" goes from 0 to 1 to 12. Signs
        // and spaces have been refused above, so "+3" is no number.
        value = value * 10 + (text[i] - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::string TransactionRecord::FindElements() {
    historyContainer = GetNode().Find(historyContainerPath_);
    return historyContainer ? "" : "the transaction history lacks its list " + historyContainerPath_;
}

void TransactionRecord::Start() {
    if (IsBound() && fetchOnStart_) FetchHistory(currentHistoryPageIndex);
}

void TransactionRecord::ShowFirstPage() {
    // The old rows go at once and both page numbers become 0 before the fetch, so a fallback after
    // an error also lands on page 0.
    ClearRows();
    currentHistoryPageIndex = 0;
    prevPageIndex = 0;
    FetchHistory(0);
}

void TransactionRecord::FetchHistory(int historyIndex) {
    if (!WebServices::instance || !GlobalGameManager::instance) {
        platform::LogError("the transaction history cannot reach the back end: no web client runs");
        return;
    }
    platform::Json body = platform::Json::object();
    body["customerId"] = GlobalGameManager::instance->GetPlayerPersonalDetails().userId;
    body["transactionId"] = "";
    // Pages count from 0, and the number travels as text.
    body["pageNo"] = std::to_string(historyIndex);
    // The loading screen goes up before the request is sent, so the answer finds it there to
    // remove, however soon it comes.
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    // The answer may come after this page is gone, so the callback holds a node reference instead
    // of the component's own pointer. It looks the component up again and drops the answer if the
    // node or the component is no longer found.
    WebServices::instance->SendRequest(
        RequestType::GetRechargeHistoryData, platform::WriteJson(body), true, true,
        [page = platform::NodeRef(GetNode())](RequestType type, const std::string& answer, bool show,
                                              const std::string& error) {
            platform::Node* node = page.Get();
            auto* record = node ? node->GetComponent<TransactionRecord>() : nullptr;
            if (record) record->OnServerResponseFound(type, answer, show, error);
        });
}

void TransactionRecord::OnClickOnButton(const std::string& eventName) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) {
        platform::LogInfo("Button is lock");
        return;
    }
    SoundManager::Play(Sounds::Click);
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
    } else if (eventName == "next_history") {
        ChangePage(1);
    } else if (eventName == "prev_history") {
        // Refused before the step, so "prev_history" can't ask for a page below 0.
        if (currentHistoryPageIndex <= 0) {
            ShowMenuMessage(FrontPageText);
            return;
        }
        ChangePage(-1);
    }
}

ButtonEventKind TransactionRecord::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "back" || eventName == "next_history" || eventName == "prev_history";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void TransactionRecord::ChangePage(int step) {
    // The page on show is saved before the step: "next_history" on page 2 sets prevPageIndex to 2
    // and asks for page 3, and an empty answer then brings the number back to 2.
    prevPageIndex = currentHistoryPageIndex;
    currentHistoryPageIndex += step;
    FetchHistory(currentHistoryPageIndex);
}

void TransactionRecord::ReturnToShownPage() { currentHistoryPageIndex = prevPageIndex; }

void TransactionRecord::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                              bool isShowErrorMessage, const std::string& errorMessage) {
    // Done ahead of every branch, so the loading screen is taken down whether the answer is a
    // list, an error or of another request type.
    if (MainMenuController::instance) MainMenuController::instance->DestroyScreen(MainMenuScreens::LoadingScreen);
    if (requestType != RequestType::GetRechargeHistoryData) {
        platform::LogInfo("Unahdled server response found in wallet manager = " +
                          std::string(RequestTypeName(requestType)));
        return;
    }
    // With the flag set, an error text or an empty body ends here. A body that comes without an
    // error text goes on to be parsed.
    if (isShowErrorMessage && (!errorMessage.empty() || serverResponse.empty())) {
        ReturnToShownPage();
        ShowMenuMessage(errorMessage.empty() ? "Server response not found." : errorMessage);
        return;
    }
    platform::Json answer = platform::ParseJson(serverResponse).value;
    const platform::Json* success = platform::FindMember(answer, "success");
    if (!success || platform::JsonInteger(*success) != 1) return;
    const platform::Json* result = platform::FindMember(answer, "result");
    // An empty list means there is nothing on the requested page, so the rows stay and the page
    // number goes back to match them.
    if (result && result->is_array() && !result->empty()) {
        SpawnHistoryData(answer);
        return;
    }
    ShowMenuMessage(NoRecordText);
    ReturnToShownPage();
}

void TransactionRecord::SpawnHistoryData(const platform::Json& answer) {
    const platform::Json* result = platform::FindMember(answer, "result");
    platform::Engine* engine = GetNode().GetEngine();
    // Checked before ClearRows, so an answer without a list leaves the rows on show untouched.
    if (!result || !result->is_array() || !engine) return;
    ClearRows();
    for (const platform::Json& element : *result) {
        platform::TemplateResult built = engine->Templates().Instantiate(RowTemplate);
        if (!built.ok()) {
            platform::LogError("cannot show a transaction: " + built.error);
            return;
        }
        // The container takes the row over and built.node is moved from, so the row is filled
        // through the returned reference.
        platform::Node& row = historyContainer->AddChild(std::move(built.node));
        SetChildText(row, "Amount", "Amount : " + TextForm(element, "transactionAmount"));
        SetChildText(row, "Date", DateText(TextForm(element, "transactionDate")));
        const StatusShown status = StatusOf(TextForm(element, "transactionStatus"));
        SetChildText(row, "Status", status.text);
        if (platform::Node* node = row.Find("Status")) {
            if (auto* label = node->GetComponent<platform::Text>()) label->SetColor(status.colour);
        }
        SetChildText(row, "Id", "Transaction Id : " + TextForm(element, "transactionId"));
    }
    // Arranged once, after the loop, when all the new rows are in and carry their texts.
    if (auto* layout = historyContainer->GetComponent<platform::VerticalLayout>()) layout->Arrange();
}

void TransactionRecord::ClearRows() {
    if (!historyContainer) return;
    // Gone at the end of the frame; hidden at once, so the list lays out only the new rows.
    for (const auto& row : historyContainer->Children()) {
        row->SetActive(false);
        row->Destroy();
    }
}

std::string TransactionRecord::DateText(std::string_view transactionDate) {
    // "YYYY-MM-DD HH:MM:SS", as the back end writes its local time.
    const bool shaped = transactionDate.size() == 19 && transactionDate[4] == '-' && transactionDate[7] == '-' &&
                        transactionDate[10] == ' ' && transactionDate[13] == ':' && transactionDate[16] == ':';
    // These calls run even for a text of the wrong shape and rely on the length test in NumberAt.
    // Each part is checked alone, not against the others: day 31 passes in any month, so
    // "2021-02-31 10:00:00" reads as 31/2/2021.
    std::optional<int> year = NumberAt(transactionDate, 0, 4, 1, 9999);
    std::optional<int> month = NumberAt(transactionDate, 5, 2, 1, 12);
    std::optional<int> day = NumberAt(transactionDate, 8, 2, 1, 31);
    std::optional<int> hour = NumberAt(transactionDate, 11, 2, 0, 23);
    std::optional<int> minute = NumberAt(transactionDate, 14, 2, 0, 59);
    std::optional<int> second = NumberAt(transactionDate, 17, 2, 0, 59);
    if (!shaped || !year || !month || !day || !hour || !minute || !second)
        return "Date - " + std::string(transactionDate);
    return "Date - " + std::to_string(*day) + "/" + std::to_string(*month) + "/" + std::to_string(*year) +
           "   Time - " + std::to_string(*hour) + ":" + std::to_string(*minute) + ":" + std::to_string(*second);
}
