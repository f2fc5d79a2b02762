/*
 * Carries a message and its button callbacks from a flat parameter list into a pop-up with a
 * one-button and a two-button row. The static builders lay out the items, CheckParameters tests
 * count and types against that same layout, and ShowFromParameters unpacks them without testing
 * again, so the check has to come first. Each Show method switches the row, stores the callbacks
 * and writes the labels; a press later closes the pop-up and runs the matching callback once.
 */
#include "screens/MessagePopUp.h"

#include "platform/Log.h"
#include "platform/Text.h"

namespace {

template <typename T>
bool ItemIs(const ScreenParameters& items, std::size_t index) {
    return index < items.size() && std::holds_alternative<T>(items[index]);
}

std::string CheckItems(const ScreenParameters& items,
                       std::initializer_list<bool (*)(const ScreenParameters&, std::size_t)> kinds, const char* form) {
    // The count is settled first, so the loop below only has types left to judge; three items for
    // one button give "a one-button message takes 4 items".
    if (items.size() != kinds.size())
        return std::string("a ") + form + " message takes " + std::to_string(kinds.size()) + " items";
    std::size_t index = 0;
    for (auto is : kinds) {
        if (!is(items, index))
            return std::string("item ") + std::to_string(index) + " of a " + form + " message has the wrong type";
        ++index;
    }
    return "";
}

}  // namespace

ScreenParameters MessagePopUp::SingleButtonParameters(std::string message, ScreenCallback callBackMethod,
                                                      std::string okButtonText) {
    // Item order: row kind, message, callback, button text. CheckParameters and ShowFromParameters
    // use the same positions, so all three must change together.
    return {true, std::move(message), std::move(callBackMethod), std::move(okButtonText)};
}

ScreenParameters MessagePopUp::DualButtonParameters(std::string message, ScreenCallback clickYes,
                                                    ScreenCallback clickNo, std::string yesText, std::string noText) {
    return {false, std::move(message), std::move(clickYes), std::move(clickNo), std::move(yesText), std::move(noText)};
}

std::string MessagePopUp::CheckParameters(const ScreenParameters& items) {
    if (!ItemIs<bool>(items, 0)) return "a message needs its row kind (true for one button, false for two) first";
    if (std::get<bool>(items[0])) {
        // An empty ScreenCallback still has the right type, so a button with nothing to run
        // passes.
        return CheckItems(items, {ItemIs<bool>, ItemIs<std::string>, ItemIs<ScreenCallback>, ItemIs<std::string>},
                          "one-button");
    }
    return CheckItems(items,
                      {ItemIs<bool>, ItemIs<std::string>, ItemIs<ScreenCallback>, ItemIs<ScreenCallback>,
                       ItemIs<std::string>, ItemIs<std::string>},
                      "two-button");
}

void MessagePopUp::ShowFromParameters(const ScreenParameters& items) {
    // Both helpers return copies, so the caller's list stays intact when the callbacks are moved
    // on.
    auto text = [&](std::size_t i) { return std::get<std::string>(items[i]); };
    auto callback = [&](std::size_t i) { return std::get<ScreenCallback>(items[i]); };
    if (std::get<bool>(items[0])) {
        ShowSingleButtonPopUp(text(1), callback(2), text(3));
        return;
    }
    ShowDualButtonPopUp(text(1), callback(2), callback(3), text(4), text(5));
}

std::string MessagePopUp::FindElements() {
    platform::Node& root = GetNode();
    std::string missing;
    auto text = [&](const std::string& path) -> platform::Text* {
        platform::Node* node = root.Find(path);
        auto* label = node ? node->GetComponent<platform::Text>() : nullptr;
        // The search goes on after a miss, so one message names every missing path, separated by
        // commas.
        if (!label) missing += (missing.empty() ? "" : ", ") + path;
        return label;
    };
    auto row = [&](const std::string& path) -> platform::Node* {
        platform::Node* node = root.Find(path);
        if (!node) missing += (missing.empty() ? "" : ", ") + path;
        return node;
    };
    descText = text(elements_.descText);
    singleButtonPopUp = row(elements_.singleButtonPopUp);
    dualbuttonPopUp = row(elements_.dualbuttonPopUp);
    okButtonText = text(elements_.okButtonText);
    yesButtonText = text(elements_.yesButtonText);
    noButtonText = text(elements_.noButtonText);
    return missing.empty() ? "" : "the message pop-up lacks " + missing;
}

void MessagePopUp::ShowRows(bool isSingle) {
    // The row pointers below get no test of their own; IsBound has to vouch for them.
    if (!IsBound()) return;
    singleButtonPopUp->SetActive(isSingle);
    dualbuttonPopUp->SetActive(!isSingle);
}

void MessagePopUp::WriteLabel(platform::Text* label, const std::string& text, bool writeEmpty) {
    // Empty text normally leaves the label's present wording; writeEmpty makes it clear the label
    // instead.
    if (!label || (text.empty() && !writeEmpty)) return;
    label->SetText(text);
}

void MessagePopUp::ShowSingleButtonPopUp(const std::string& message, ScreenCallback callBackMethod,
                                         const std::string& okButtonMessageText) {
    ShowRows(true);
    okButtonCallBackMethod = std::move(callBackMethod);
    WriteLabel(descText, message, true);
    WriteLabel(okButtonText, okButtonMessageText, true);
}

void MessagePopUp::ShowDualButtonPopUp(const std::string& message, ScreenCallback clickYes, ScreenCallback clickNo,
                                       const std::string& yesText, const std::string& noText) {
    ShowRows(false);
    yesButtonCallBackMethod = std::move(clickYes);
    noButtonCallBackMethod = std::move(clickNo);
    WriteLabel(descText, message, true);
    // The message above is written even when empty; for these two captions WritesEmptyLabels
    // decides.
    WriteLabel(yesButtonText, yesText, WritesEmptyLabels());
    WriteLabel(noButtonText, noText, WritesEmptyLabels());
}

void MessagePopUp::Press(ScreenCallback& callback) {
    PlayClickSound();
    // Closing comes before the callback, so a screen the callback opens follows this one's
    // closing. The callback parameter refers to a member and is still read afterwards, so this
    // object must outlive the call.
    DestroyScreen();
    // Taken out before it runs, so it runs once even when it presses this pop-up again.
    ScreenCallback pending = std::exchange(callback, nullptr);
    if (pending) pending();
}

void MessagePopUp::OnClickOnOk() { Press(okButtonCallBackMethod); }
void MessagePopUp::OnClickOnYes() { Press(yesButtonCallBackMethod); }
void MessagePopUp::OnClickOnNo() { Press(noButtonCallBackMethod); }

void MessagePopUp::OnClickOnButton(const std::string& eventName) {
    if (eventName == "ok") return OnClickOnOk();
    if (eventName == "yes") return OnClickOnYes();
    if (eventName == "no") return OnClickOnNo();
    // An unknown name is only logged: the pop-up stays open and no callback is used up.
    platform::LogError("UnHandlled Event found in " + std::string(ControllerName()) + " = " + eventName);
}

ButtonEventKind MessagePopUp::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "ok" || eventName == "yes" || eventName == "no";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

std::string MessagePopUp::MessageText() const { return descText ? descText->GetText() : ""; }

// Also false when the row was not found, so false alone does not prove that the two-button row
// shows.
bool MessagePopUp::IsSingleRowShowing() const { return singleButtonPopUp && singleButtonPopUp->IsActiveSelf(); }
