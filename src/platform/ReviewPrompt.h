#pragma once

#include "platform/ButtonListener.h"
#include "platform/Component.h"

#include <functional>
#include <string>

namespace platform {

class Engine;

// The desktop's store review prompt: a panel above the game with a message, "Rate now" and "Later".
// "Rate now" runs the rate action (opening the review page); either button closes the panel.
class ReviewPrompt : public Component, public ButtonListener {
public:
    static constexpr const char* TemplateName = "screens/common/ReviewPrompt";
    static constexpr const char* NodeName = "ReviewPrompt";

    explicit ReviewPrompt(std::function<void()> rate) : rate_(std::move(rate)) {}

    // Nothing when one is on show already or the template cannot be built.
    static ReviewPrompt* Show(Engine& engine, const std::string& message, std::function<void()> rate);
    void OnClickOnButton(const std::string& eventName) override;

private:
    std::function<void()> rate_;
};

}  // namespace platform
