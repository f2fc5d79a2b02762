#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>

namespace platform {

// An on/off switch. It shows its child "Checkmark" while on. A toggle with a group name is one of a set:
// switching it on switches off the other toggles of that group under the same parent node.
class Toggle : public Component {
public:
    Toggle() = default;

    bool IsOn() const { return isOn_; }
    // Sets the state; the handler hears only real changes.
    void SetIsOn(bool on);
    // What a tap does: flips a lone toggle; switches on a grouped one.
    void Press();

    const std::string& EventName() const { return eventName_; }
    void SetEventName(std::string name) { eventName_ = std::move(name); }
    const std::string& Group() const { return group_; }
    void SetGroup(std::string group) { group_ = std::move(group); }
    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    void SetOnValueChanged(std::function<void(bool)> handler) { onValueChanged_ = std::move(handler); }

    void Awake() override { ShowState(); }
    bool IsTapTarget() const override { return true; }

private:
    void ShowState();
    void SwitchOffGroupMates();

    bool isOn_ = false;
    bool interactable_ = true;
    std::string eventName_;
    std::string group_;
    std::function<void(bool)> onValueChanged_;
};

}  // namespace platform
