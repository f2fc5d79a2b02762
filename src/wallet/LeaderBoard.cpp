/*
 * Fetches the leaderboard when the screen starts, then ranks and shows it. Start puts up the
 * loading screen and sends the request; OnServerResponseFound takes the loading screen down,
 * answers failures and empty lists with a message, and passes a filled list through Rank to
 * ShowRows. ShowRows adds its rows to the container that FindElements looked up. Button presses
 * take a separate path, guarded by the menu's button lock.
 */
#include "wallet/LeaderBoard.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "platform/VerticalLayout.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/LoginExchange.h"
#include "services/WebServices.h"
#include "wallet/AmountText.h"

#include <algorithm>

namespace {

// A row that lacks the child or its text component is left as it is, so the other parts still
// show.
void SetChildText(platform::Node& row, std::string_view child, std::string text) {
    platform::Node* node = row.Find(child);
    platform::Text* label = node ? node->GetComponent<platform::Text>() : nullptr;
    if (label) label->SetText(std::move(text));
}

}  // namespace

std::string LeaderBoard::FindElements() {
    leadreBoardContainer = GetNode().Find(ContainerPath);
    // The returned text is the error; empty means the list was found.
    return leadreBoardContainer ? "" : std::string("the leaderboard lacks its list ") + ContainerPath;
}

void LeaderBoard::Start() {
    if (!IsBound()) return;
    // Checked before the loading screen goes up, because without a request no answer would come to
    // take it down.
    if (!WebServices::instance) {
        platform::LogError("the leaderboard cannot reach the back end: no web client runs");
        return;
    }
    if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    // The answer can arrive after the screen has gone, so the callback holds a NodeRef instead of
    // `this` and looks the board up again; if it finds none, the answer is dropped.
    WebServices::instance->SendRequest(
        RequestType::Leaderboard, "{}", true, true,
        [screen = platform::NodeRef(GetNode())](RequestType type, const std::string& answer, bool show,
                                                const std::string& error) {
            platform::Node* node = screen.Get();
            auto* board = node ? node->GetComponent<LeaderBoard>() : nullptr;
            if (board) board->OnServerResponseFound(type, answer, show, error);
        });
}

void LeaderBoard::OnClickOnButton(const std::string& eventName) {
    SoundManager::Play(Sounds::Click);
    MainMenuController* menu = MainMenuController::instance;
    if (!menu || menu->ISButtonLock()) {
        platform::LogInfo("Button is lock");
        return;
    }
    // While the lock holds, a second press stops at the check above.
    menu->ToggleButtonLock(true);
    if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
        return;
    }
    platform::LogError("UnHandlled Event found in MainHandller = " + eventName);
}

ButtonEventKind LeaderBoard::KindOfEvent(std::string_view eventName) const {
    return eventName == "back" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void LeaderBoard::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                        bool isShowErrorMessage, const std::string& errorMessage) {
    MainMenuController* menu = MainMenuController::instance;
    // Done before the answer is judged, so that none of the returns below leaves the loading
    // screen up.
    if (menu) menu->DestroyScreen(MainMenuScreens::LoadingScreen);
    if (requestType != RequestType::Leaderboard || !menu) return;
    // An empty answer counts as a failure even without an error text and gets the fallback
    // wording. When isShowErrorMessage is false, neither case stops here and the answer is parsed.
    if (isShowErrorMessage && (!errorMessage.empty() || serverResponse.empty())) {
        menu->ShowMessage(errorMessage.empty() ? "Server response not found." : errorMessage, nullptr, "OK");
        return;
    }
    platform::Json answer = platform::ParseJson(serverResponse).value;
    std::string message = platform::MemberText(answer, "message").value_or("");
    if (!LoginExchange::IsSuccess(answer)) {
        menu->ShowMessage(message, nullptr, "OK");
        return;
    }
    if (message.find("Success") == std::string::npos) return;
    const platform::Json* result = platform::FindMember(answer, "result");
    if (!result || !result->is_array() || result->empty()) {
        menu->ShowMessage(
            "No record found",
            [] {
                // Looked up again on the press, since the menu may have gone while the message was
                // open.
                if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
            },
            "OK");
        return;
    }
    ShowRows(Rank(*result));
}

std::vector<LeaderBoardDetails> LeaderBoard::Rank(const platform::Json& result) {
    std::vector<LeaderBoardDetails> rows;
    for (const platform::Json& element : result) {
        LeaderBoardDetails row;
        row.userId = platform::MemberText(element, "userId").value_or("");
        row.userName = platform::MemberText(element, "userName").value_or("");
        std::string balance = platform::MemberText(element, "availableBalance").value_or("");
        // "12.50" keeps its own text, while "-3" becomes "0". The sort key is then read from the
        // text that will be shown, so order and display agree.
        row.availableBalance = AmountText::ReadBalance(balance) > 0 ? balance : "0";
        row.balanceInFloat = AmountText::ReadBalance(row.availableBalance);
        rows.push_back(std::move(row));
    }
    // A stable sort is needed for ties: balances 50, 80, 50 come out as 80, the first 50, the
    // second 50, where std::sort could swap the equal ones.
    std::stable_sort(rows.begin(), rows.end(), [](const LeaderBoardDetails& a, const LeaderBoardDetails& b) {
        return a.balanceInFloat > b.balanceInFloat;
    });
    return rows;
}

void LeaderBoard::ShowRows(const std::vector<LeaderBoardDetails>& rows) {
    platform::Engine* engine = GetNode().GetEngine();
    if (!engine) return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        platform::TemplateResult built = engine->Templates().Instantiate(RowTemplate);
        // The rows share one template, so a failure ends the list instead of being logged again
        // for each row.
        if (!built.ok()) {
            platform::LogError("cannot show the leaderboard: " + built.error);
            return;
        }
        platform::Node& row = leadreBoardContainer->AddChild(std::move(built.node));
        // The rank is the position counted from 1, so two players with equal balances at the top
        // get 1 and 2.
        SetChildText(row, "Rank", std::to_string(i + 1));
        SetChildText(row, "Name", rows[i].userName);
        SetChildText(row, "Balance", rows[i].availableBalance);
    }
    // Runs once after the last row is added, when the layout can place the whole list.
    if (auto* layout = leadreBoardContainer->GetComponent<platform::VerticalLayout>()) layout->Arrange();
}
