/*
 * Sends one chat line to the online table, typed or taken from a ready-made button's label, and
 * then closes the chat screen. Start wires the ready-made buttons, while the events "back" and
 * "send" come through OnClickOnButton; both ways take the shared button lock first and meet in
 * Send. An empty typed line shows a message instead and leaves the screen open.
 */
#include "match/ChatManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "online/SocketController.h"
#include "platform/Button.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "screens/ElementFinder.h"
#include "screens/InGameUiManager.h"

std::string ChatManager::FindElements() {
    ElementFinder finder(GetNode());
    inputField = finder.FindComponent<platform::InputField>("Panel/Input", "InputField");
    return finder.Missing().empty() ? "" : "the chat screen lacks " + finder.Missing();
}

// Each ready-made line is a button whose label is the line it sends.
void ChatManager::Start() {
    platform::Node* templates = GetNode().Find(TEMPLATES_PATH);
    if (!templates) return;
    for (const auto& line : templates->Children()) {
        auto* button = line->GetComponent<platform::Button>();
        if (!button) continue;
        platform::Node* labelNode = line->Find("Text");
        const platform::Text* label = labelNode ? labelNode->GetComponent<platform::Text>() : nullptr;
        // The label is captured as a pointer, so the line sent is the text it shows at the press.
        // A button without a "Text" child is wired too; its press sends nothing, logs the null
        // label and closes the screen.
        button->SetOnClick([this, label] { OnClickOnChatTemplate(label); });
    }
}

void ChatManager::OnClickOnButton(const std::string& eventName) {
    if (!InGameUiManager::TakeButtonLock()) return;
    if (eventName == "back") return Close();
    if (eventName != "send") {
        platform::LogError("UnHandlled Event found in ChatManager = " + eventName);
        return;
    }
    if (!inputField || inputField->GetText().empty()) {
        if (InGameUiManager::instance) InGameUiManager::instance->ShowMessage(EMPTY_MESSAGE_TEXT, nullptr, "OK");
        return;
    }
    Send(inputField->GetText());
    Close();
}

ButtonEventKind ChatManager::KindOfEvent(std::string_view eventName) const {
    return eventName == "back" || eventName == "send" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void ChatManager::OnClickOnChatTemplate(const platform::Text* templateText) {
    if (!InGameUiManager::TakeButtonLock()) return;
    if (templateText) {
        Send(templateText->GetText());
    } else {
        platform::LogError("Null reference exception found message template text is null");
    }
    Close();
}

// A chat line is addressed to its sender: it shows at his seat on every device.
void ChatManager::Send(const std::string& text) {
    // Without a socket or the application state the line is dropped without a message, and the
    // callers close the screen all the same.
    if (!SocketController::instance || !GlobalGameManager::instance) return;
    SocketController::instance->SendMessage(GlobalGameManager::instance->GetPlayerPersonalDetails().userId,
                                            GameConstant::MESSAGE_IDENTIFIER_TEXT, text);
}

void ChatManager::Close() {
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::Chat);
}
