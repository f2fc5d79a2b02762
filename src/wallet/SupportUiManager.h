#pragma once

#include "screens/ScreenController.h"

#include <string>
#include <string_view>

namespace platform {
class Text;
}

// The support screen: the two support numbers the back end gave at start-up, each opening a chat with it.
// A number that never arrived leaves its label with "Customer " alone and opens a chat without a number.
class SupportUiManager : public ScreenController {
public:
    static constexpr const char* Cust1Path = "Card/Customer1/Text";
    static constexpr const char* Cust2Path = "Card/Customer2/Text";
    static constexpr const char* CountryCode = "91";

    void Start() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    // The chat-link prefix, the country code, the number.
    static std::string ChatAddress(const std::string& number);

protected:
    std::string FindElements() override;

private:
    platform::Text* cust1Text = nullptr;
    platform::Text* cust2Text = nullptr;
};
