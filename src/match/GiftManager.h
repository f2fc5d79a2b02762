#pragma once

#include "screens/ScreenController.h"

#include <string>

namespace platform {
class Image;
}

// The gift screen of an online match: the chosen gift goes to the seat whose gift button opened the screen
// and flies there from the user's seat on every device.
class GiftManager : public ScreenController {
public:
    static constexpr const char* GIFTS_PATH = "Panel/Gifts";

    void Start() override;
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    // Sends the gift the icon shows; without an icon or a picture nothing is sent.
    void OnClickOnGiftIcon(const platform::Image* giftIcon);

private:
    void Close();
};
