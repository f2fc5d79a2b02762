#pragma once

#include "platform/Assets.h"

#include <string>
#include <vector>

// The shipped templates of the native layer (toasts, picker, web view, sign-in, review prompt) and plain
// stand-ins for the pictures they name, so their tests need no generated art.
inline void AddCommonTemplateAssets(platform::Assets& assets) {
    for (const char* name : {"UI/White", "UI/Panel", "UI/PanelDark", "UI/Input", "UI/Card", "UI/ButtonGreen",
                             "UI/ButtonGreenPressed", "UI/ButtonRed", "UI/ButtonRedPressed", "UI/ButtonBlue",
                             "UI/ButtonBluePressed", "Icons/star", "Icons/info", "Icons/close"}) {
        assets.AddPicture(platform::MakePicture(name, 4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)));
    }
    assets.AddTemplateFolder(std::string(QUILLA_SOURCE_DIR) + "/assets/templates");
}
