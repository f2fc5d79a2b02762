#pragma once

#include "screens/ScreenManager.h"
#include "screens/ScreenScript.h"

#include <string>

// The screen manager of the main-menu scene (its start-up half comes with the web services): it opens the
// splash, then the main menu, and every other main-menu screen on its layer. In the main menu, asking for a
// screen that is already open keeps it and closes its neighbours in the layer.
//
// While it exists it answers GlobalGameManager's login prompt ("Please login to continue.").
class MainMenuController : public ScreenManager {
public:
    static MainMenuController* instance;

    explicit MainMenuController(std::string canvasPath = "Canvas") : ScreenManager(std::move(canvasPath)) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowScreen(MainMenuScreens screenName, ScreenParameters otherParameters = {});
    void ShowMessage(const std::string& messageToShow, ScreenCallback callBackMethod, const std::string& okButtonText);
    void ShowMessage(const std::string& messageToShow, ScreenCallback onClickOnYes, ScreenCallback onClickOnNo,
                     const std::string& yesButtonText, const std::string& noButtontext);
    void ShowRegistrionSubScreen(RegistrationScreens registrationScreen);
    // Closes every screen in the layer of `screenName`, whatever its kind.
    void DestroyScreen(MainMenuScreens screenName);
    ScreenScript* GetScreen(MainMenuScreens screenName) const;
    bool IsScreenActive(MainMenuScreens screenName) const;
    // The kind of the top-most open screen; MainMenu when none is open.
    MainMenuScreens GetDestroyableScreen() const;
    static ScreenLayers GetScreenLayer(MainMenuScreens screenName);
    // The template each screen opens from: "screens/menu/<name>".
    static std::string ScreenTemplate(MainMenuScreens screenName);
    // At the end of this frame: the loading screen, then the match scene.
    void LoadInGameScene();

protected:
    ScreenLayers LayerOf(const ScreenType& type) const override;
    std::string TemplateOf(const ScreenType& type) const override;
    LayerCheck CheckLayer(const ScreenType& type) override;
    std::string CheckOpening(platform::Node& screen, const ScreenType& type, const ScreenParameters& otherParameters) override;
    void FillOpenedScreen(platform::Node& screen, const ScreenType& type, const ScreenParameters& otherParameters) override;

private:
    LayerCheck CheckPreviousScreenStatus(MainMenuScreens screenName);
    void ShowLoginPrompt();
    platform::Routine ShowSplashThenMainMenu();
    platform::Routine LoadInGameSceneAtEndOfFrame();
};
