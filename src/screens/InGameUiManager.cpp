/*
 * Runs the screens and overlay controls of the match scene. Awake publishes the instance and looks
 * up the controls; Start then sets their first state and opens the screen that fits the game mode.
 * Presses on the scene's own buttons take the button lock before they act. Leaving the match goes
 * through the functions in hooks, and an empty hook falls back to loading the main menu.
 */
#include "screens/InGameUiManager.h"

#include "core/GlobalGameManager.h"
#include "platform/Awaiters.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "screens/SoundManager.h"

InGameUiManager* InGameUiManager::instance = nullptr;

// Returns false, without a click, while the lock is held; otherwise it clicks, locks and returns
// true. With no manager there is no lock to take, and the press is let through.
bool InGameUiManager::TakeButtonLock() {
    if (instance && instance->ISButtonLock()) {
        platform::LogDebug("Button is lock");
        return false;
    }
    SoundManager::Play(Sounds::Click);
    if (instance) instance->ToggleButtonLock(true);
    return true;
}

namespace {

constexpr double GameHidePanelLifetime = 1.0;

// A missing control is logged but does not stop the scene: the empty reference makes the later
// toggles of that control do nothing.
platform::NodeRef FindControl(platform::Node& root, const std::string& path) {
    platform::Node* found = root.Find(path);
    if (!found) platform::LogWarning(root.Path() + ": the match controls have no \"" + path + "\"");
    return found ? platform::NodeRef(*found) : platform::NodeRef();
}

}  // namespace

// Bases are constructed before members, so elements.canvas is read before elements is moved into
// elements_.
InGameUiManager::InGameUiManager(InGameUiElements elements, platform::PictureRef emptyLife,
                                 platform::PictureRef filledLife, std::string gift)
    : ScreenManagerOf(elements.canvas),
      emptyLifeSprite(std::move(emptyLife)),
      filledLifeSprite(std::move(filledLife)),
      elements_(std::move(elements)),
      giftObject(std::move(gift)) {}

void InGameUiManager::Awake() {
    ScreenManager::Awake();
    instance = this;
    gameHidePanel = FindControl(GetNode(), elements_.gameHidePanel);
    leaveRoomButton = FindControl(GetNode(), elements_.leaveRoomButton);
    diceGlowEffect = FindControl(GetNode(), elements_.diceGlowEffect);
}

void InGameUiManager::Start() {
    ToggleDiceGlowEffect(false);
    OpenMatchmakingScreen();
    ToggleLeaveRoomButton(false);
}

void InGameUiManager::OnDestroy() {
    // A leaving scene can outlast the start of the next one, whose manager may already have set
    // instance. Clearing it unconditionally would cut off the new manager.
    if (instance == this) instance = nullptr;
}

// The board stays covered until the match seats it (seating uncovers it a second later); a private room's
// screen covers the board itself. A resumed table opens no matchmaking screen.
void InGameUiManager::OpenMatchmakingScreen() {
    if (!GlobalGameManager::instance) return;
    GameMode mode = GlobalGameManager::instance->GetMatchDetails().gameMode;
    if (mode != GameMode::PlAY_WITH_FRIENDS) showGameHidePanel();
    if (GlobalGameManager::isPreviousMatchTableFound) return;
    if (mode == GameMode::ONLINE) {
        ShowScreen(InGameScreens::SearchingScreen);
    } else if (mode == GameMode::PlAY_WITH_FRIENDS) {
        ShowScreen(InGameScreens::PlayWithFriends);
    }
}

void InGameUiManager::DestroyOldScreen(InGameScreens screenName) { CloseScreensOfType(screenName); }

void InGameUiManager::DestroyAllScreen() {
    for (int layer = 0; layer < ScreenLayerCount; ++layer) CloseLayer(static_cast<ScreenLayers>(layer));
}

InGameScreens InGameUiManager::GetDestroyableScreen() const { return TopScreenOr(InGameScreens::LoadingScreen); }

// Ordinary screens share Layer1, while the message and the loading screen each have a layer of
// their own. CanClickOnToken lists the layers it checks by name, so a screen moved to another
// layer may start or stop blocking the board.
ScreenLayers InGameUiManager::GetScreenLayer(InGameScreens screenName) {
    if (screenName == InGameScreens::Message) return ScreenLayers::Layer3;
    if (screenName == InGameScreens::LoadingScreen) return ScreenLayers::Layer4;
    return ScreenLayers::Layer1;
}

std::string InGameUiManager::ScreenTemplate(InGameScreens screenName) {
    std::string_view name = InGameScreenName(screenName);
    // A screen without a name gives an empty path, not the bare folder.
    return name.empty() ? "" : "screens/ingame/" + std::string(name);
}

LayerCheck InGameUiManager::CheckLayerAvailability(InGameScreens screenName) {
    return CloseLayerFor(screenName, false);
}

// Returns the reason why the screen cannot open, or an empty string. For SocketMessage it proves
// what FillOpenedScreen uses without checks, so the two have to change together.
std::string InGameUiManager::CheckOpening(platform::Node& screen, const ScreenType& type,
                                          const ScreenParameters& otherParameters) {
    if (type != ScreenType{InGameScreens::SocketMessage})
        return ScreenManager::CheckOpening(screen, type, otherParameters);
    platform::Node* label = screen.Find("Text");
    if (!label || !label->GetComponent<platform::Text>()) return "the socket status screen lacks its child \"Text\"";
    if (otherParameters.empty() || !std::holds_alternative<std::string>(otherParameters[0])) {
        return "the socket status screen needs its status text as item 0";
    }
    return "";
}

void InGameUiManager::FillOpenedScreen(platform::Node& screen, const ScreenType& type,
                                       const ScreenParameters& otherParameters) {
    if (type != ScreenType{InGameScreens::SocketMessage}) {
        ScreenManager::FillOpenedScreen(screen, type, otherParameters);
        return;
    }
    // CheckOpening must have passed first: a missing child would be a null dereference here, and
    // std::get throws when item 0 is not a string.
    screen.Find("Text")->GetComponent<platform::Text>()->SetText(std::get<std::string>(otherParameters[0]));
}

void InGameUiManager::OnClickOnButton(const std::string& eventName) {
    // Here the click sounds even while the buttons are locked, unlike in TakeButtonLock.
    SoundManager::Play(Sounds::Click);
    if (ISButtonLock()) return;
    ToggleButtonLock(true);
    if (eventName == "leaveRoom") {
        AskToLeave("Do you want to leave this game ?", hooks.showWinnerScreen, "showWinnerScreen");
    } else if (eventName == "back") {
        AskToLeave("Are you sure you wants to exit?", hooks.waitAndLeaveTable, "waitAndLeaveTable");
    } else if (eventName == "settings") {
        ShowScreen(InGameScreens::Settings);
    } else {
        platform::LogError("UnHandlled Event found in InGameUiManager = " + eventName);
    }
}

ButtonEventKind InGameUiManager::KindOfEvent(std::string_view eventName) const {
    bool known = eventName == "leaveRoom" || eventName == "back" || eventName == "settings";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

// The callback keeps a reference to the hook and runs only once the player answers, so the
// argument must outlive the question, as the members of hooks do; a temporary would dangle. It
// also means that a hook replaced while the question is open is run in its new form. The name is
// kept as a bare pointer, which suits string literals.
void InGameUiManager::AskToLeave(const std::string& question, const std::function<void()>& hook, const char* hookName) {
    ShowMessage(
        question, [this, &hook, hookName] { RunMatchHook(hook, hookName); }, nullptr, "Yes", "No");
}

void InGameUiManager::LoadMainMenu() { RunMatchHook(hooks.loadMainMenu, "loadMainMenu"); }

void InGameUiManager::RunMatchHook(const std::function<void()>& hook, const char* hookName) {
    if (hook) {
        hook();
        return;
    }
    // Without a match driver there is no table to leave: the player still gets back to the menu.
    platform::LogError(std::string("the match driver installed no ") + hookName + "; back to the main menu");
    if (GlobalGameManager::instance) GlobalGameManager::instance->LoadScene(GameScenes::MainMenu);
}

void InGameUiManager::showGameHidePanel() {
    if (platform::Node* panel = gameHidePanel.Get()) panel->SetActive(true);
}

void InGameUiManager::DestroyGameHidePanel() {
    // With no panel left there is nothing to wait for, so no routine is started.
    if (!gameHidePanel.Get()) return;
    GetNode().StartRoutine(DestroyGameHidePanelLater());
}

platform::Routine InGameUiManager::DestroyGameHidePanelLater() {
    co_await platform::Wait(GameHidePanelLifetime);
    // Looked up again after the wait, because the panel may have gone in the meantime, for
    // instance through the routine of an earlier call.
    if (platform::Node* panel = gameHidePanel.Get()) panel->Destroy();
}

void InGameUiManager::ToggleLeaveRoomButton(bool isShow) {
    if (platform::Node* button = leaveRoomButton.Get()) button->SetActive(isShow);
}

void InGameUiManager::ToggleDiceGlowEffect(bool isShow) {
    if (platform::Node* glow = diceGlowEffect.Get()) glow->SetActive(isShow);
}

// Only the first open screen of each listed layer counts, and Settings is the one screen that
// leaves the tokens tappable. Settings in Layer1 alone gives true; with a message in Layer3 as
// well, the result is false. Layer4, which holds the loading screen, is not consulted.
bool InGameUiManager::CanClickOnToken() const {
    for (ScreenLayers layer : {ScreenLayers::Layer1, ScreenLayers::Layer2, ScreenLayers::Layer3}) {
        ScreenScript* first = FirstOpenScreenIn(layer);
        if (first && first->GetScreenType() != ScreenType{InGameScreens::Settings}) return false;
    }
    return true;
}
