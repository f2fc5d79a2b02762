#pragma once

#include "screens/ScreenController.h"

#include <string>

namespace platform {
class InputField;
class Text;
}  // namespace platform

// The chat screen of an online match: a typed line or one of the ready-made lines goes to the table as a
// chat message and shows at once as a bubble at the user's seat.
class ChatManager : public ScreenController {
public:
    static constexpr const char* EMPTY_MESSAGE_TEXT = "Please enter any message to send";
    static constexpr const char* TEMPLATES_PATH = "Panel/Templates";

    void Start() override;
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    // Sends the ready-made line shown by the label; without a label nothing is sent.
    void OnClickOnChatTemplate(const platform::Text* templateText);

protected:
    std::string FindElements() override;

private:
    // Locks the match's buttons for the press, or says the press came while they were locked.
    void Send(const std::string& text);
    void Close();

    platform::InputField* inputField = nullptr;
};
