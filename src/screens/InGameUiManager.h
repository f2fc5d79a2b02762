#pragma once

#include "platform/ButtonListener.h"
#include "platform/Picture.h"
#include "screens/ButtonEventCatalog.h"
#include "screens/ScreenManagerOf.h"
#include "screens/ScreenScript.h"

#include <functional>
#include <string>

// Where the match scene's controls sit, relative to the manager's node.
struct InGameUiElements {
    std::string canvas = "Canvas";
    std::string gameHidePanel = "Canvas/gameHidePanel";
    std::string leaveRoomButton = "Canvas/Controls/leaveRoom";
    std::string diceGlowEffect = "Canvas/diceGlowEffect";
};

// The screen manager of the match scene, and the few match controls that belong to no screen: the leave,
// back and settings buttons, the panel that hides the board, the leave-room button and the dice glow. In
// the match, asking for a screen that is already open closes it and opens nothing.
class InGameUiManager : public ScreenManagerOf<InGameScreens>,
                        public platform::ButtonListener,
                        public ButtonEventCatalog {
public:
    static InGameUiManager* instance;
    // For the match's pop-up screens: false while the buttons are locked; else clicks and locks them (with no
    // manager there is no lock to take, and the press goes through).
    static bool TakeButtonLock();

    // What the match driver does for this scene's controls. The driver installs them when it starts (in its
    // Start, after this manager woke) and they go with the scene.
    struct Hooks {
        std::function<void()> showWinnerScreen;   // "leaveRoom" answered Yes: the result screen
        std::function<void()> waitAndLeaveTable;  // "back" answered Yes: the match's leave-table procedure
        std::function<void()> loadMainMenu;       // back key on the searching or result screen
    };

    InGameUiManager(InGameUiElements elements, platform::PictureRef emptyLife, platform::PictureRef filledLife,
                    std::string gift);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Closes the open screens of that kind only.
    void DestroyOldScreen(InGameScreens screenName);
    void DestroyAllScreen();
    // The kind of the top-most open screen; LoadingScreen when none is open.
    InGameScreens GetDestroyableScreen() const;
    static ScreenLayers GetScreenLayer(InGameScreens screenName);
    // The template each screen opens from: "screens/ingame/<name>".
    static std::string ScreenTemplate(InGameScreens screenName);

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    // Back to the main menu through the match driver's leaving procedure, or straight there without one.
    void LoadMainMenu();
    void showGameHidePanel();
    // Destroys the board cover 1 s later.
    void DestroyGameHidePanel();
    void ToggleLeaveRoomButton(bool isShow);
    void ToggleDiceGlowEffect(bool isShow);
    // False while a screen other than Settings is open on Layer1, Layer2 or Layer3.
    bool CanClickOnToken() const;
    // The gift animation's template.
    const std::string& GetGiftObject() const { return giftObject; }

    platform::Node* GameHidePanel() const { return gameHidePanel.Get(); }
    platform::Node* LeaveRoomButton() const { return leaveRoomButton.Get(); }
    platform::Node* DiceGlowEffect() const { return diceGlowEffect.Get(); }

    // The pictures of a spent and an unspent life, read by the seats.
    const platform::PictureRef emptyLifeSprite;
    const platform::PictureRef filledLifeSprite;
    Hooks hooks;

protected:
    ScreenLayers LayerOfScreen(InGameScreens screenName) const override { return GetScreenLayer(screenName); }
    std::string TemplateOfScreen(InGameScreens screenName) const override { return ScreenTemplate(screenName); }
    LayerCheck CheckLayerOf(InGameScreens screenName) override { return CheckLayerAvailability(screenName); }
    std::string CheckOpening(platform::Node& screen, const ScreenType& type,
                             const ScreenParameters& otherParameters) override;
    void FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                          const ScreenParameters& otherParameters) override;

private:
    LayerCheck CheckLayerAvailability(InGameScreens screenName);
    void OpenMatchmakingScreen();
    void AskToLeave(const std::string& question, const std::function<void()>& hook, const char* hookName);
    void RunMatchHook(const std::function<void()>& hook, const char* hookName);
    platform::Routine DestroyGameHidePanelLater();

    InGameUiElements elements_;
    platform::NodeRef gameHidePanel;
    platform::NodeRef leaveRoomButton;
    platform::NodeRef diceGlowEffect;
    std::string giftObject;
};
