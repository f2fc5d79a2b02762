#pragma once

#include "screens/ScreenManagerOf.h"
#include "screens/ScreenScript.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The screen manager of the main-menu scene (its start-up half comes with the web services, as the scene's
// StartUpSequence): it opens the splash, then hands over to the start-up (or shows the main menu), and every other
// main-menu screen on its layer. In the main menu, asking for a screen that is already open keeps it and closes its
// neighbours in the layer.
//
// While it exists it answers GlobalGameManager's login prompt ("Please login to continue.").
//
// The main menu is ready once the start-up has opened it for the player to use: after its login has refreshed the
// stored account (or for a guest), or at once when the scene has no start-up. What waits for the player (the offer
// to resume a running match) waits for that, so that it never shows over the splash or before the session is
// refreshed.
class MainMenuController : public ScreenManagerOf<MainMenuScreens> {
public:
    static MainMenuController* instance;

    // Whether the balance the menu shows is the back end's own, or the one stored at the last login.
    enum class ShownBalance { Stored, FromBackEnd };
    using ReadyAction = std::function<void(ShownBalance)>;

    explicit MainMenuController(std::string canvasPath = "Canvas") : ScreenManagerOf(std::move(canvasPath)) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowRegistrionSubScreen(RegistrationScreens registrationScreen);
    // Closes every screen in the layer of `screenName`, whatever its kind.
    void DestroyScreen(MainMenuScreens screenName);
    // The kind of the top-most open screen; MainMenu when none is open.
    MainMenuScreens GetDestroyableScreen() const;
    static ScreenLayers GetScreenLayer(MainMenuScreens screenName);
    // The template each screen opens from: "screens/menu/<name>".
    static std::string ScreenTemplate(MainMenuScreens screenName);
    // At the end of this frame: the loading screen, then the match scene.
    void LoadInGameScene();
    // The start-up calls this once it has opened the main menu for the player to use; later calls change nothing.
    void OnMainMenuReady(ShownBalance balance);
    // Runs `action` once the main menu is ready, at once when it is; it goes with the scene if that never happens.
    void WhenMainMenuReady(ReadyAction action);
    bool IsMainMenuReady() const { return readyBalance_.has_value(); }
    // The KYC page the KYC screen opens on next; it goes back to Details once that page has opened.
    void SetKycScreen(KYCScreens2 kycScreen) { defaultKycScreen = kycScreen; }

    // Set while the KYC screen was entered from the withdrawal screen, so that it leads back there.
    bool isComeFromRedeem = false;
    KYCScreens2 defaultKycScreen = KYCScreens2::Details;

protected:
    ScreenLayers LayerOfScreen(MainMenuScreens screenName) const override { return GetScreenLayer(screenName); }
    std::string TemplateOfScreen(MainMenuScreens screenName) const override { return ScreenTemplate(screenName); }
    LayerCheck CheckLayerOf(MainMenuScreens screenName) override { return CheckPreviousScreenStatus(screenName); }
    std::string CheckOpening(platform::Node& screen, const ScreenType& type,
                             const ScreenParameters& otherParameters) override;
    void FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                          const ScreenParameters& otherParameters) override;

private:
    LayerCheck CheckPreviousScreenStatus(MainMenuScreens screenName);
    void ShowLoginPrompt();
    platform::Routine ShowSplashThenMainMenu();
    void RunAfterSplashSteps();
    platform::Routine LoadInGameSceneAtEndOfFrame();

    std::optional<ShownBalance> readyBalance_;
    std::vector<ReadyAction> waitingForReady_;
};
