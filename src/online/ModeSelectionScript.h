#pragma once

#include "screens/ScreenController.h"

// The small mode screen: Classic or Quick, then the selection screen.
class ModeSelectionScript : public ScreenController {
public:
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
};
