/*
 * Drives the screen where a player picks the number of players, a color and an entry room. Start
 * resets the choices and, except in offline mode, requests the room list. When the list arrives,
 * roomsList is pointed at the rooms for the chosen count and currentRoomIndex marks the one shown.
 * Count and color go into the shared match details as soon as they are tapped, while the room id
 * and the amounts are written only in Play, just before the match scene loads.
 */
#include "online/PlayerSelectionScript2.h"

#include "core/GlobalGameManager.h"
#include "online/AmountText.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/Utility.h"

namespace {

// Choices 0, 1 and 2 stand for 2, 3 and 4 players.
constexpr int PlayerCountChoices = 3;
// Each index is cast straight to BoardColors, so the color tiles must follow the order of that
// enum.
constexpr int ColorChoices = 4;

MainMenuController* Menu() { return MainMenuController::instance; }

void ShowScreen(MainMenuScreens screen) {
    if (Menu()) Menu()->ShowScreen(screen);
}

// Returns null and adds the path to the list when either the node or its component is absent,
// which lets FindElements gather all gaps in one pass.
template <typename T>
T* ComponentAt(platform::Node& root, const std::string& path, std::string& missing) {
    platform::Node* node = root.Find(path);
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component) missing += " " + path;
    return component;
}

platform::Node* NodeAt(platform::Node& root, const std::string& path, std::string& missing) {
    platform::Node* node = root.Find(path);
    if (!node) missing += " " + path;
    return node;
}

void SetShown(platform::Node* node, bool isShown) {
    if (node) node->SetActive(isShown);
}

}  // namespace

// Needs the application state, which FindElements checks for.
MatchDetails& PlayerSelectionScript2::Match() const { return GlobalGameManager::instance->GetMatchDetails(); }

// Finds the parts of the screen and attaches the tap handlers in the same pass. An empty result
// means nothing is missing.
std::string PlayerSelectionScript2::FindElements() {
    platform::Node& root = GetNode();
    std::string missing;
    colorPanel = NodeAt(root, elements_.colorPanel, missing);
    playerPanel = NodeAt(root, elements_.playerPanel, missing);
    roomSelectionParent = NodeAt(root, elements_.roomSelectionParent, missing);
    entryAmountText = ComponentAt<platform::Text>(root, elements_.entryAmountText, missing);
    winAmountText = ComponentAt<platform::Text>(root, elements_.winAmountText, missing);
    screenPlayButton = NodeAt(root, elements_.screenPlayButton, missing);
    roomPlayButton = NodeAt(root, elements_.roomPlayButton, missing);
    createRoomButton = NodeAt(root, elements_.createRoomButton, missing);
    joinRoomButton = NodeAt(root, elements_.joinRoomButton, missing);
    // Tiles are found by number: child "0" of the count parent is a button and "0/Tile" its
    // picture. The same number is what the button later passes to OnSelectPlayer.
    for (int count = 0; count < PlayerCountChoices; ++count) {
        platform::Button* button =
            ComponentAt<platform::Button>(root, elements_.playerCheckMark + "/" + std::to_string(count), missing);
        playerCheckMark[static_cast<std::size_t>(count)] = button;
        playerCountTiles[static_cast<std::size_t>(count)] = ComponentAt<platform::Image>(
            root, elements_.playerCheckMark + "/" + std::to_string(count) + "/Tile", missing);
        // The count is captured by value, so each button keeps its own number after the loop moves
        // on.
        if (button) button->SetOnClick([this, count] { OnSelectPlayer(count); });
    }
    for (int color = 0; color < ColorChoices; ++color) {
        std::string path = elements_.colorCheckMark + "/" + std::to_string(color);
        colorCheckMark[static_cast<std::size_t>(color)] = ComponentAt<platform::Image>(root, path, missing);
        // A color node must carry both a picture and a button, so a path without either is listed
        // twice.
        if (auto* button = ComponentAt<platform::Button>(root, path, missing))
            button->SetOnClick([this, color] { OnSelectColor(color); });
    }
    // The arrow buttons are not kept as members, because only their handlers matter later.
    if (auto* previous = ComponentAt<platform::Button>(root, elements_.previousRoomButton, missing))
        previous->SetOnClick([this] { OnChangePlayerRoom(false); });
    if (auto* next = ComponentAt<platform::Button>(root, elements_.nextRoomButton, missing))
        next->SetOnClick([this] { OnChangePlayerRoom(true); });
    if (!GlobalGameManager::instance) missing += " (the application state)";
    return missing.empty() ? "" : "the selection screen lacks" + missing;
}

void PlayerSelectionScript2::Start() {
    if (!IsBound()) return;
    // Offline play has no entry rooms, so the room part is hidden and no request is sent.
    if (Match().gameMode == GameMode::OFFLINE) {
        roomSelectionParent->SetActive(false);
    } else {
        ShowScreen(MainMenuScreens::LoadingScreen);
        // Guards the callback against an answer that arrives after the screen has been destroyed.
        platform::NodeRef screen(GetNode());
        services_.SendRequest(
            RequestType::GetRoomDetails, "{}", true, true,
            [this, screen](RequestType type, const std::string& answer, bool show, const std::string& error) {
                if (screen) OnServerResponseFound(type, answer, show, error);
            });
    }
    ResetChoices();
    ShowButtonsForMode();
}

// Sets the marks and the match details together: first tile, two players, blue. Otherwise a choice
// left from an earlier match could stay in the record while the screen shows another. The color
// marks are used without a null test, so this may run only on a bound screen.
void PlayerSelectionScript2::ResetChoices() {
    MarkChosenCount(0);
    Match().numberOfPlayers = 2;
    for (platform::Image* mark : colorCheckMark) mark->SetPicture(deactiveSprite);
    colorCheckMark[static_cast<std::size_t>(BoardColors::BLUE)]->SetPicture(activeSprite);
    Match().userChoosenColor = BoardColors::BLUE;
}

// In a mode that is neither offline nor with friends, roomPlayButton keeps the state it already
// had, as neither condition touches it.
void PlayerSelectionScript2::ShowButtonsForMode() {
    GameMode mode = Match().gameMode;
    SetShown(screenPlayButton, mode == GameMode::OFFLINE);
    if (mode == GameMode::OFFLINE) SetShown(roomPlayButton, true);
    if (mode == GameMode::PlAY_WITH_FRIENDS) SetShown(roomPlayButton, false);
    SetShown(createRoomButton, mode == GameMode::PlAY_WITH_FRIENDS);
    SetShown(joinRoomButton, mode == GameMode::PlAY_WITH_FRIENDS);
}

// Errors, empty answers, a status that is not true and a list without enough rooms all end in a
// message that leads to the main menu. An error whose show flag is off is passed over, and the
// answer itself is then judged. Another request type is only logged.
void PlayerSelectionScript2::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                                   bool isShowErrorMessage, const std::string& errorMessage) {
    if (Menu()) Menu()->DestroyScreen(MainMenuScreens::LoadingScreen);
    if (!errorMessage.empty() && isShowErrorMessage) return ShowMessageThenMainMenu(errorMessage);
    if (serverResponse.empty()) return ShowMessageThenMainMenu(NoResponseText);
    if (requestType != RequestType::GetRoomDetails) {
        platform::LogError("UnHandled response type found in RoomSelectopnScript = " +
                           std::string(RequestTypeName(requestType)));
        return;
    }
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    const platform::Json* status = parsed.ok() ? platform::FindMember(parsed.value, "status") : nullptr;
    if (!status || !platform::IsJsonTrue(*status)) return ShowMessageThenMainMenu(InvalidResponseText);
    const platform::Json* result = platform::FindMember(parsed.value, "result");
    rooms_ = RoomLists::Read(result ? *result : platform::Json(), Match().isQuickMode, Match().numberOfPlayers);
    // Both values are replaced only when the answer holds them, so an answer without them keeps
    // the earlier ones.
    if (rooms_.friendRoom) friendRoom = *rooms_.friendRoom;
    // Kept in the application state because the private-room screen reads it there after the scene
    // has changed.
    if (rooms_.commisionFriend) GlobalGameManager::instance->commisionFriend = *rooms_.commisionFriend;
    // Covers all counts and not just the chosen one, since the player can switch the count later
    // without a new request.
    if (!rooms_.HasRoomsForEveryCount()) return ShowMessageThenMainMenu(NoRoomsText);
    currentRoomIndex = 0;
    SelectRoomsOfPlayerCount();
}

void PlayerSelectionScript2::ShowMessageThenMainMenu(const std::string& text) {
    // The handler captures nothing from this component, so it does not depend on the screen still
    // being there when OK is pressed.
    if (Menu())
        Menu()->ShowMessage(
            text, [] { ShowScreen(MainMenuScreens::MainMenu); }, "OK");
}

void PlayerSelectionScript2::SelectRoomsOfPlayerCount() {
    // Points at the list held for that count instead of copying it, so it must be set again
    // whenever the count changes or a new answer replaces the rooms.
    roomsList = &rooms_.ForPlayers(Match().numberOfPlayers);
    SetRoomData();
}

void PlayerSelectionScript2::SetRoomData() {
    const RoomData* room = ShownRoom();
    // With no room to show, the amounts keep their last text.
    if (!room) return;
    entryAmountText->SetText(AmountText::Plain(room->entryAmount));
    // The winnings depend on the number of players, so they are worked out anew at each showing.
    // Play repeats the same calculation for the match record, and the two must stay alike for the
    // player to get the amount he saw.
    float winning = RoomData::WinningAmountOf(room->entryAmount, Match().numberOfPlayers, room->commission);
    winAmountText->SetText(Utility::ParseFloatIntoString(winning));
}

// Null means that the index lies outside the current list, as it does for an empty one; callers
// must test for it.
const RoomData* PlayerSelectionScript2::ShownRoom() const {
    if (currentRoomIndex < 0 || currentRoomIndex >= static_cast<int>(roomsList->size())) return nullptr;
    return &(*roomsList)[static_cast<std::size_t>(currentRoomIndex)];
}

// Takes the index of the tile, not the number of players. The chosen tile stops reacting, so it
// cannot be tapped again until another is chosen.
void PlayerSelectionScript2::MarkChosenCount(int playerCount) {
    for (int count = 0; count < PlayerCountChoices; ++count) {
        bool isChosen = count == playerCount;
        playerCheckMark[static_cast<std::size_t>(count)]->SetInteractable(!isChosen);
        const platform::PictureRef& chosen = chosenCountSprite ? chosenCountSprite : activeSprite;
        const platform::PictureRef& plain = countSprite ? countSprite : deactiveSprite;
        playerCountTiles[static_cast<std::size_t>(count)]->SetPicture(isChosen ? chosen : plain);
    }
}

void PlayerSelectionScript2::OnSelectPlayer(int playerCount) {
    SoundManager::Play(Sounds::Click);
    if (playerCount < 0 || playerCount >= PlayerCountChoices) return;
    MarkChosenCount(playerCount);
    // Tile 2, the last one, gives 4 players.
    Match().numberOfPlayers = playerCount + 2;
    // The old index belonged to another list and could lie past the end of the new one.
    currentRoomIndex = 0;
    SelectRoomsOfPlayerCount();
}

void PlayerSelectionScript2::OnSelectColor(int colorIndex) {
    SoundManager::Play(Sounds::Click);
    if (colorIndex < 0 || colorIndex >= ColorChoices) return;
    // Clearing every mark first leaves exactly one active, whichever was chosen before.
    for (platform::Image* mark : colorCheckMark) mark->SetPicture(deactiveSprite);
    colorCheckMark[static_cast<std::size_t>(colorIndex)]->SetPicture(activeSprite);
    Match().userChoosenColor = static_cast<BoardColors>(colorIndex);
}

void PlayerSelectionScript2::OnChangePlayerRoom(bool isClickOnNextButton) {
    SoundManager::Play(Sounds::Click);
    int count = static_cast<int>(roomsList->size());
    // With an empty list the wrap below would set the index to -1 on a step back.
    if (count == 0) return;
    currentRoomIndex += isClickOnNextButton ? 1 : -1;
    // The list wraps at both ends: with 3 rooms, next from 2 gives 3 and then 0, and previous from
    // 0 gives -1 and then 2.
    if (currentRoomIndex >= count) currentRoomIndex = 0;
    if (currentRoomIndex < 0) currentRoomIndex = count - 1;
    SetRoomData();
}

void PlayerSelectionScript2::OnClickOnButton(const std::string& eventName) {
    SoundManager::Play(Sounds::Click);
    MainMenuController* menu = Menu();
    if (!menu) return;
    if (menu->ISButtonLock()) {
        platform::LogInfo("Button is lock");
        return;
    }
    // Locked before the event is carried out, so a double press cannot load the scene twice.
    menu->ToggleButtonLock(true);
    if (eventName == "play") {
        Play();
    } else if (eventName == "joinRoom") {
        // The private-room screen reads this flag in its Start; false sends it down the joiner's
        // path. The balance is not checked here because the entry is known only once the room's
        // details arrive.
        Match().isRoomCreator = false;
        menu->LoadInGameScene();
    } else if (eventName == "continue") {
        // Only swaps the panels; the color is already in the match details.
        colorPanel->SetActive(false);
        playerPanel->SetActive(true);
    } else if (eventName == "back") {
        menu->ShowScreen(MainMenuScreens::MainMenu);
    } else {
        platform::LogError("UnHandlled Event found in MainHandller = " + eventName);
    }
}

ButtonEventKind PlayerSelectionScript2::KindOfEvent(std::string_view eventName) const {
    // Keep in step with the names OnClickOnButton handles.
    bool known = eventName == "play" || eventName == "joinRoom" || eventName == "continue" || eventName == "back";
    return known ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

// Before the room list has come there is no room to play for: the press does nothing.
void PlayerSelectionScript2::Play() {
    MatchDetails& match = Match();
    // Offline play overwrites the room and the amounts, so that nothing from an earlier online
    // match carries over.
    if (match.gameMode == GameMode::OFFLINE) {
        match.roomId = "";
        match.entryAmount = "0";
        match.winnigAmount = "0";
        GlobalGameManager::instance->SetMatchDetails(match);
        Menu()->LoadInGameScene();
        return;
    }
    const RoomData* room = ShownRoom();
    if (!room) {
        platform::LogWarning("play pressed before any room was shown");
        return;
    }
    if (!HasEnoughBalanceFor(*room)) {
        Menu()->ShowMessage(InsufficientBalanceText, nullptr, nullptr, "Add Balance", "Cancel");
        return;
    }
    // A private room takes its id from the friend room in the server's answer, not from the room
    // on show, which still sets the entry and the winnings. The creator flag makes the next screen
    // ask for a new room.
    if (match.gameMode == GameMode::PlAY_WITH_FRIENDS) {
        match.isRoomCreator = true;
        match.roomId = friendRoom;
    } else {
        match.roomId = room->roomId;
    }
    match.entryAmount = Utility::ParseFloatIntoString(room->entryAmount);
    match.winnigAmount = Utility::ParseFloatIntoString(
        RoomData::WinningAmountOf(room->entryAmount, match.numberOfPlayers, room->commission));
    // The record must be complete by now, as the scene loads right after it is stored.
    GlobalGameManager::instance->SetMatchDetails(match);
    Menu()->LoadInGameScene();
}

bool PlayerSelectionScript2::HasEnoughBalanceFor(const RoomData& room) const {
    // An entry equal to the balance is allowed.
    return room.entryAmount <= AmountText::ParseDecimal(GlobalGameManager::instance->GetPlayerPersonalDetails().coins);
}
