#pragma once

#include "core/GameEnums.h"
#include "screens/ScreenController.h"
#include "screens/ScreenEnums.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class ComponentRegistry;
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
// A press is ignored while the scene's button lock is on; otherwise it clicks, locks, and acts. A button
// whose screen has no template yet tells the player plainly that the feature is not available yet; the
// screen opens as soon as its template (and controller) exist.
//
// While it exists it answers GlobalGameManager's request to refresh the menu picture.
class MenuHandller : public ScreenController {
public:
    static MenuHandller* instance;

    // What the panel asks of the services above the presentation layer; an empty one is not offered.
    struct Dependencies {
        std::function<void(const std::string& referralCode)> shareReferralCode;
        // The social pages: each opens in the browser, and its reward is asked for a little later.
        std::function<void()> openFacebookPage;
        std::function<void()> openTwitterPage;
        std::function<void()> openYoutubePage;
    };
    static constexpr const char* NotAvailableYet = " is not available yet.";

    explicit MenuHandller(MenuPanelElements elements = {}, Dependencies dependencies = {})
        : elements_(std::move(elements)), dependencies_(std::move(dependencies)) {}
    // Registers the component type "MenuHandller" for templates, with the given dependencies.
    static void Register(platform::ComponentRegistry& registry, Dependencies dependencies);
    // The player's name for a feature's screen, as the not-available message says it.
    static std::string FeatureName(MainMenuScreens screen);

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
    void PlayOnline(GameMode mode, bool isQuickMode, const char* analyticsParameter);
    // Opens the screen when its template exists, else says the feature is not available yet; true when
    // the screen opens.
    bool ShowFeatureScreen(MainMenuScreens screen);
    bool IsLoggedInOrPrompted();
    void LogMenuEvent(const std::string& eventName, const std::string& parameter);

    MenuPanelElements elements_;
    Dependencies dependencies_;
    platform::Text* userNameText = nullptr;
    platform::Text* currentBalanceText = nullptr;
    platform::Image* userImage = nullptr;
};
