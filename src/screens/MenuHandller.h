#pragma once

#include "screens/ScreenController.h"

#include <string>
#include <string_view>

namespace platform {
class Image;
class Text;
}  // namespace platform

// Where the panel's labels and picture sit, relative to the panel's root.
struct MenuPanelElements {
    std::string userNameText = "Header/UserName";
    std::string currentBalanceText = "Header/Balance/Text";
    std::string userImage = "Header/Avatar/Picture";
};

// The main-menu panel: the player's name, balance and picture, and the buttons that lead to every feature.
// A press is ignored while the scene's button lock is on; otherwise it clicks, locks, and acts. The
// features whose screens come with later parts of the game are known by name and logged as unhandled.
//
// While it exists it answers GlobalGameManager's request to refresh the menu picture.
class MenuHandller : public ScreenController {
public:
    static MenuHandller* instance;

    explicit MenuHandller(MenuPanelElements elements = {}) : elements_(std::move(elements)) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    // Name label from userName, balance label from coins, shown with two decimals.
    void UpdateText();
    void UpdateProfilePic();

protected:
    std::string FindElements() override;

private:
    void StartPracticeMatch();

    MenuPanelElements elements_;
    platform::Text* userNameText = nullptr;
    platform::Text* currentBalanceText = nullptr;
    platform::Image* userImage = nullptr;
};
