/*
 * Keeps an on/off state, mirrors it in a child node and passes each change to the handler; a press
 * goes through the same setter as code does.
 */
#include "platform/Toggle.h"

#include "platform/ButtonListener.h"
#include "platform/Node.h"

namespace platform {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowState();
    // Mates go off first, so their handlers hear false before this one hears true. The recursion
    // ends there, as only switching on reaches the group.
    if (isOn_ && !group_.empty()) SwitchOffGroupMates();
    if (onValueChanged_) onValueChanged_(isOn_);
}

void Toggle::Press() {
    if (!interactable_) return;
    // Pressing a grouped toggle that is already on changes nothing, but its click is still
    // reported below.
    SetIsOn(group_.empty() ? !isOn_ : true);
    if (eventName_.empty()) return;
    if (auto* listener = GetNode().GetComponentInParents<ButtonListener>()) listener->OnClickOnButton(eventName_);
}

void Toggle::ShowState() {
    if (!IsAttached()) return;
    if (Node* checkmark = GetNode().Find("Checkmark")) checkmark->SetActive(isOn_);
}

void Toggle::SwitchOffGroupMates() {
    if (!IsAttached()) return;
    Node* parent = GetNode().Parent();
    if (!parent) return;
    for (const auto& sibling : parent->Children()) {
        auto* mate = sibling->GetComponent<Toggle>();
        if (mate && mate != this && mate->group_ == group_) mate->SetIsOn(false);
    }
}

}  // namespace platform
