/*
 * Runs the private-room screen along two paths. For a room creator a routine waits until the
 * socket is ready and asks for a room; a joiner first gets the room list over the web and then
 * submits a typed code. Both paths meet in OnRoomDataFound, which fills the shared match details,
 * works out the winnings and picks the panel to show. From there JoinRoomAndSearch checks the
 * balance and hands over to the searching screen. Start, ShowScreen and the button handlers test
 * IsBound before they use the pointers set in FindElements.
 */
#include "online/PlayWithFriendsModeManager.h"

#include "core/GlobalGameManager.h"
#include "online/AmountText.h"
#include "online/SocketController.h"
#include "platform/Awaiters.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"
#include "screens/SoundManager.h"
#include "services/Utility.h"

#include <cmath>

// Not an owner: Awake sets it and OnDestroy clears it.
PlayWithFriendsModeManager* PlayWithFriendsModeManager::instance = nullptr;

namespace {

// Looked up at each use, not cached, because the manager may be gone when a late answer or a
// waiting routine resumes.
InGameUiManager* Ui() { return InGameUiManager::instance; }

void ShowLoadingScreen() {
    if (Ui()) Ui()->ShowScreen(InGameScreens::LoadingScreen);
}

void CloseLoadingScreen() {
    if (Ui()) Ui()->DestroyOldScreen(InGameScreens::LoadingScreen);
}

// Without a UI manager nothing is shown and onOk does not run.
void ShowOkMessage(const std::string& text, std::function<void()> onOk = nullptr) {
    if (Ui()) Ui()->ShowMessage(text, std::move(onOk), "OK");
}

// Notes the path whether the node or its component is absent, so that one pass can report every
// gap. A null root, left by a panel that was not found, makes each of its parts count as missing
// too.
template <typename T>
T* ComponentAt(platform::Node* root, const std::string& path, std::string& missing, const std::string& panel) {
    platform::Node* node = root ? root->Find(path) : nullptr;
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component) missing += " " + panel + "/" + path;
    return component;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

// Needs the application state to exist; FindElements reports it as missing otherwise.
MatchDetails& PlayWithFriendsModeManager::Match() const { return GlobalGameManager::instance->GetMatchDetails(); }

platform::Node& PlayWithFriendsModeManager::Panel(PlayWithFriendsScreens screen) const {
    return *screens[static_cast<std::size_t>(screen)];
}

// Goes on after a failed lookup, so the returned text names everything that is missing; an empty
// text means the screen is complete. Indices 0, 1 and 2 follow PlayWithFriendsScreens, so the
// order of the enum, the paths and these lookups must change together.
std::string PlayWithFriendsModeManager::FindElements() {
    std::string missing;
    for (std::size_t panel = 0; panel < screens.size(); ++panel) {
        screens[panel] = GetNode().Find(elements_.screens[panel]);
        if (!screens[panel]) missing += " " + elements_.screens[panel];
    }
    const auto& names = elements_.screens;
    roomCodeText = ComponentAt<platform::Text>(screens[0], "RoomCode/Text", missing, names[0]);
    roomCodeEntryText = ComponentAt<platform::Text>(screens[0], "Entry/Text", missing, names[0]);
    roomCodeInput = ComponentAt<platform::InputField>(screens[1], "RoomCode", missing, names[1]);
    coinText = ComponentAt<platform::Text>(screens[2], "Coin/Text", missing, names[2]);
    winningText = ComponentAt<platform::Text>(screens[2], "Winning/Text", missing, names[2]);
    detailsEntryText = ComponentAt<platform::Text>(screens[2], "Entry/Text", missing, names[2]);
    if (!GlobalGameManager::instance) missing += " (the application state)";
    return missing.empty() ? "" : "the private-room screen lacks" + missing;
}

void PlayWithFriendsModeManager::Awake() {
    ScreenController::Awake();
    instance = this;
    if (SocketController::instance) SocketController::instance->SetPrivateRoomListener(this);
}

void PlayWithFriendsModeManager::OnDestroy() {
    // A newer screen may have taken over the instance and the listener slot before this one goes.
    // Clearing them then would cut the newer one off from the server's events.
    if (instance != this) return;
    instance = nullptr;
    if (SocketController::instance) SocketController::instance->SetPrivateRoomListener(nullptr);
}

void PlayWithFriendsModeManager::Start() {
    if (!IsBound()) return;
    commission = GlobalGameManager::instance->commisionFriend;
    if (Match().isRoomCreator) {
        GetNode().StartRoutine(WaitAndSendCreateRoomRequest());
        return;
    }
    ShowLoadingScreen();
    // The answer may come after this screen has gone; the reference then tests false and the
    // captured this is left alone.
    platform::NodeRef screen(GetNode());
    services_.SendRequest(
        RequestType::GetRoomDetails, "{}", true, true,
        [this, screen](RequestType type, const std::string& answer, bool show, const std::string& error) {
            if (screen) OnServerResponseFound(type, answer, show, error);
        });
}

// The waits grow by a second each time; every fifth failed check makes a fresh connection.
platform::Routine PlayWithFriendsModeManager::WaitAndSendCreateRoomRequest() {
    ShowLoadingScreen();
    // The socket client is looked up again at each check, since it can change between two waits.
    auto isReady = [] {
        return SocketController::instance &&
               SocketController::instance->GetSocketState() == SocketState::WaitingForOpponent;
    };
    // A connection that is already up sends its request without any wait.
    if (isReady()) {
        SocketController::instance->SendCreateRoomRequest();
        co_return;
    }
    double waitingTime = 1;
    // Check n comes after a wait of n seconds. The limit of 30 is first exceeded at check 31, so
    // the routine gives up after 1 + 2 + ... + 31 = 496 seconds. The limit is tested after the
    // readiness check, so the last wait still counts.
    for (int counter = 1;; ++counter) {
        co_await platform::Wait(waitingTime);
        if (isReady()) {
            SocketController::instance->SendCreateRoomRequest();
            co_return;
        }
        waitingTime += 1;
        if (counter > ConnectCheckLimit) {
            CloseLoadingScreen();
            AskToRetryConnecting();
            co_return;
        }
        // Happens at counters 5, 10 and so on up to 30. The new connection then has the whole next
        // wait to become ready, 6 seconds the first time.
        if (counter % FreshConnectionPeriod == 0 && SocketController::instance) SocketController::instance->ReConnect();
    }
}

// Yes starts the routine afresh, with the waits back at one second; No leaves for the main menu.
// The box can outlive the screen, so both handlers test the node reference first.
void PlayWithFriendsModeManager::AskToRetryConnecting() {
    if (!Ui()) return;
    platform::NodeRef screen(GetNode());
    Ui()->ShowMessage(
        UnableToConnectText,
        [this, screen] {
            if (screen) GetNode().StartRoutine(WaitAndSendCreateRoomRequest());
        },
        [this, screen] {
            if (screen) LeaveToMainMenu();
        },
        "Yes", "No");
}

// Each failure shows a message whose OK leads to the main menu; only an answer with a true status
// opens the join panel. An error whose show flag is off is not shown itself but falls through to
// the checks below, so together with an empty answer it gives the no-response text.
void PlayWithFriendsModeManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                                       bool isShowErrorMessage, const std::string& errorMessage) {
    CloseLoadingScreen();
    auto leave = [screen = platform::NodeRef(GetNode()), this] {
        if (screen) LeaveToMainMenu();
    };
    if (!errorMessage.empty() && isShowErrorMessage) return ShowOkMessage(errorMessage, leave);
    if (serverResponse.empty()) return ShowOkMessage(NoResponseText, leave);
    if (requestType != RequestType::GetRoomDetails) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* status = parsed.ok() ? platform::FindMember(parsed.value, "status") : nullptr;
    if (!status || !platform::IsJsonTrue(*status)) return ShowOkMessage(InvalidResponseText, leave);
    const platform::Json* result = platform::FindMember(parsed.value, "result");
    roomsList = RoomLists::ReadPublicRooms(result ? *result : platform::Json(), Match().numberOfPlayers);
    ShowScreen(PlayWithFriendsScreens::JoinRoom);
}

void PlayWithFriendsModeManager::OnRoomDataFound(const std::string& serverResponse) {
    CloseLoadingScreen();
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* details = parsed.ok() ? platform::FindElement(parsed.value, 0) : nullptr;
    std::string success = details ? platform::MemberText(*details, "success").value_or("") : "";
    // Any success text holding a 1 passes. Text that does not parse, or has no payload, leaves it
    // empty and fails.
    if (!Contains(success, "1")) {
        platform::LogError("Room Details Response is not valid = " + serverResponse);
        // No leave handler here: the screen stays open, so a joiner can try another code.
        ShowOkMessage(RoomNotFoundText);
        return;
    }
    MatchDetails& match = Match();
    match.roomId = platform::MemberText(*details, "roomId").value_or("");
    match.entryAmount = platform::MemberText(*details, "betValue").value_or("");
    const platform::Json* players = platform::FindMember(*details, "players");
    // A missing count becomes 0, which makes the pot and the winnings 0 as well.
    match.numberOfPlayers = static_cast<int>(players ? platform::JsonInteger(*players).value_or(0) : 0);
    // Whatever does not contain "Classic" counts as quick, a missing mode included.
    match.isQuickMode = !Contains(platform::MemberText(*details, "gameMode").value_or(""), "Classic");
    // The code that players share and type is the server's table id, so the socket client gets the
    // same value.
    roomCode = platform::MemberText(*details, "tableId").value_or("");
    if (SocketController::instance) SocketController::instance->SetTableId(roomCode);
    entryAmount = static_cast<int>(std::trunc(AmountText::ParseDecimal(match.entryAmount)));
    commission = GlobalGameManager::instance->commisionFriend;
    // With an entry of 10, 4 players and a commission of 0.1 the pot is 40 and the winnings are
    // 36.
    float pot = static_cast<float>(entryAmount * match.numberOfPlayers);
    match.winnigAmount = Utility::ParseFloatIntoString(pot - pot * commission);
    winningAmount = match.winnigAmount;
    // The creator gets the code to share, a joiner the terms to accept.
    ShowScreen(match.isRoomCreator ? PlayWithFriendsScreens::RoomCode : PlayWithFriendsScreens::RoomDetails);
}

// All panels go off before the chosen one goes on, so exactly one is active; GetActiveScreen
// relies on that. Texts are filled at each showing, so the match details must be up to date before
// the call.
void PlayWithFriendsModeManager::ShowScreen(PlayWithFriendsScreens screenName) {
    if (!IsBound()) return;
    for (platform::Node* panel : screens) panel->SetActive(false);
    Panel(screenName).SetActive(true);
    const MatchDetails& match = Match();
    switch (screenName) {
        case PlayWithFriendsScreens::RoomCode:
            roomCodeText->SetText(roomCode);
            roomCodeEntryText->SetText(match.entryAmount);
            return;
        case PlayWithFriendsScreens::JoinRoom: roomCodeInput->SetText(""); return;
        case PlayWithFriendsScreens::RoomDetails:
            coinText->SetText(GlobalGameManager::instance->GetPlayerPersonalDetails().coins);
            winningText->SetText(match.winnigAmount);
            detailsEntryText->SetText(match.entryAmount);
            return;
    }
}

// The panels' own active flags are the state, so there is no separate field to keep in step. With
// none active the answer is JoinRoom.
PlayWithFriendsScreens PlayWithFriendsModeManager::GetActiveScreen() const {
    for (std::size_t panel = 0; panel < screens.size(); ++panel) {
        if (screens[panel] && screens[panel]->IsActiveSelf()) return static_cast<PlayWithFriendsScreens>(panel);
    }
    return PlayWithFriendsScreens::JoinRoom;
}

// Going back and opening the join panel work from any panel; the other events count only while
// their own panel is active. The lock is taken before the event is looked at, so even an event
// that does nothing here takes it.
void PlayWithFriendsModeManager::OnClickOnButton(const std::string& eventName) {
    InGameUiManager* ui = Ui();
    if (!ui || ui->ISButtonLock() || !IsBound()) return;
    SoundManager::Play(Sounds::Click);
    ui->ToggleButtonLock(true);
    PlayWithFriendsScreens active = GetActiveScreen();
    if (eventName == "back") {
        OnClickOnBackKey();
    } else if (eventName == "join_room") {
        ShowScreen(PlayWithFriendsScreens::JoinRoom);
    } else if (eventName == "share_room_code" && active == PlayWithFriendsScreens::RoomCode) {
        if (services_.shareRoomCode) services_.shareRoomCode(roomCode);
    } else if (eventName == "play_room_code" && active == PlayWithFriendsScreens::RoomCode) {
        JoinRoomAndSearch(true);
    } else if (eventName == "submit_room_code" && active == PlayWithFriendsScreens::JoinRoom) {
        SubmitRoomCode();
    } else if (eventName == "play_details" && active == PlayWithFriendsScreens::RoomDetails) {
        JoinRoomAndSearch(false);
    }
}

ButtonEventKind PlayWithFriendsModeManager::KindOfEvent(std::string_view eventName) const {
    // Keep in step with the names tested in OnClickOnButton.
    static constexpr std::string_view Handled[] = {"back",           "join_room",        "share_room_code",
                                                   "play_room_code", "submit_room_code", "play_details"};
    for (std::string_view handled : Handled) {
        if (handled == eventName) return ButtonEventKind::Handled;
    }
    return ButtonEventKind::Unknown;
}

// The server's reply comes back through OnRoomDataFound, which closes the loading screen and
// replaces the typed code with the table id it received.
void PlayWithFriendsModeManager::SubmitRoomCode() {
    const std::string& typed = roomCodeInput->GetText();
    if (typed.empty()) {
        ShowOkMessage(EnterRoomCodeText);
        return;
    }
    roomCode = typed;
    ShowLoadingScreen();
    if (SocketController::instance) SocketController::instance->GetRoomDetails(roomCode);
}

// The creator covers the board before the searching screen replaces this one, a joiner after asking to join;
// either way the searching screen opens over a covered board.
void PlayWithFriendsModeManager::JoinRoomAndSearch(bool isCreator) {
    // Checked before anything changes, so a refusal leaves the panel as it was.
    if (!HasEnoughBalance()) {
        ShowOkMessage(InsufficientBalanceText);
        return;
    }
    // Ui() needs no test here: OnClickOnButton, the only caller, has already made it.
    Ui()->showGameHidePanel();
    if (isCreator) Ui()->ShowScreen(InGameScreens::SearchingScreen);
    if (SocketController::instance) SocketController::instance->SendPrivateRoomJoiningRequst(roomCode);
    if (!isCreator) Ui()->ShowScreen(InGameScreens::SearchingScreen);
}

bool PlayWithFriendsModeManager::HasEnoughBalance() const {
    float balance = AmountText::ParseDecimal(GlobalGameManager::instance->GetPlayerPersonalDetails().coins);
    // A balance equal to the entry is enough.
    return balance >= static_cast<float>(entryAmount);
}

// From the room's terms this steps back one panel; from the other two panels it leaves the screen
// for the main menu.
void PlayWithFriendsModeManager::OnClickOnBackKey() {
    if (!IsBound()) return;
    if (GetActiveScreen() == PlayWithFriendsScreens::RoomDetails) {
        ShowScreen(Match().isRoomCreator ? PlayWithFriendsScreens::RoomCode : PlayWithFriendsScreens::JoinRoom);
        return;
    }
    ShowLoadingScreen();
    LeaveToMainMenu();
}

void PlayWithFriendsModeManager::LeaveToMainMenu() {
    if (Ui()) Ui()->LoadMainMenu();
}
