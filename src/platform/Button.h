#pragma once

#include "platform/Component.h"
#include "platform/Picture.h"

#include <functional>
#include <string>

namespace platform {

// A pressable element. A press runs its own handler when code gave it one; otherwise it passes its event
// name to the nearest ButtonListener above it (the screen's controller). Pressed, it shows its pressed
// picture, or darkens.
class Button : public Component {
public:
    Button() = default;
    explicit Button(std::string eventName) : eventName_(std::move(eventName)) {}

    const std::string& EventName() const { return eventName_; }
    void SetEventName(std::string name) { eventName_ = std::move(name); }
    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    const PictureRef& PressedPicture() const { return pressedPicture_; }
    void SetPressedPicture(PictureRef picture) { pressedPicture_ = std::move(picture); }

    bool IsPressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }

    // What a completed tap does. Returns false when the button cannot act (not interactable, or no one
    // listens), so the automation driver can say so.
    bool Click();
    bool IsTapTarget() const override { return true; }

private:
    std::string eventName_;
    std::function<void()> onClick_;
    PictureRef pressedPicture_;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace platform
