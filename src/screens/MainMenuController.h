#pragma once

#include "screens/ScreenManagerOf.h"
#include "screens/ScreenScript.h"

#include <string>

// The screen manager of the main-menu scene (its start-up half comes with the web services, as the scene's
// StartUpSequence): it opens the splash, then hands over to the start-up (or shows the main menu), and every other
// main-menu screen on its layer. In the main menu, asking for a screen that is already open keeps it and closes its
// neighbours in the layer.
//
// While it exists it answers GlobalGameManager's login prompt ("Please login to continue.").
class MainMenuController : public ScreenManagerOf<MainMenuScreens> {
public:
    static MainMenuController* instance;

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
};
