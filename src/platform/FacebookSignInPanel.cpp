/*
 * Connects the panel's child nodes to its submit and cancel callbacks. Children are looked up by
 * path at each use, and a missing node or component reads as empty text or makes a status change
 * do nothing.
 */
#include "platform/FacebookSignInPanel.h"

#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"

namespace platform {

void FacebookSignInPanel::SetStatus(const std::string& status) {
    Node* label = GetNode().Find("Panel/Status");
    if (auto* text = label ? label->GetComponent<Text>() : nullptr) text->SetText(status);
}

std::string FacebookSignInPanel::Status() const {
    Node* label = GetNode().Find("Panel/Status");
    auto* text = label ? label->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : std::string();
}

std::string FacebookSignInPanel::FieldText(const char* path) const {
    Node* field = GetNode().Find(path);
    auto* input = field ? field->GetComponent<InputField>() : nullptr;
    return input ? input->GetText() : std::string();
}

void FacebookSignInPanel::OnClickOnButton(const std::string& eventName) {
    if (eventName == "continue") {
        // Field texts are passed on as typed, even when empty, and the panel does not close itself
        // here.
        if (submit_) submit_(FieldText("Panel/Name"), FieldText("Panel/Email"));
        return;
    }
    if (eventName == "cancel") {
        if (cancel_) cancel_();
        return;
    }
    LogError("UnHandlled Event found in FacebookSignInPanel: " + eventName);
}

}  // namespace platform
