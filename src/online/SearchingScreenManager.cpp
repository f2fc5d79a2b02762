/*
 * Runs the waiting screen shown while a table fills, keeping one record per seat and drawing them
 * into the slots of the layout that fits the player count. FindElements has to bind the parts
 * before Start, which sizes the seat list that server reports then fill by position. Reports and
 * later profile pictures both change that list and then call ShowUserDetails, which redraws the
 * opponents from it. Two polling routines run beside this: one refreshes the online count, the
 * other, in a friends' match, removes the screen once the socket reports a running game.
 */
#include "online/SearchingScreenManager.h"

#include "core/GlobalGameManager.h"
#include "online/SocketController.h"
#include "platform/Awaiters.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"
#include "screens/SoundManager.h"

SearchingScreenManager* SearchingScreenManager::instance = nullptr;

namespace {

// A failed lookup adds its path to `missing` and goes on, so one message can name several absent
// parts.
platform::Text* TextAt(platform::Node& root, const std::string& path, std::string& missing) {
    platform::Node* node = root.Find(path);
    platform::Text* text = node ? node->GetComponent<platform::Text>() : nullptr;
    if (!text) missing += " " + path;
    return text;
}

const std::string& OwnUserId() { return GlobalGameManager::instance->GetPlayerPersonalDetails().userId; }

// The parts of one player slot; a part stays null when the layout lacks it, so callers test before
// use.
struct SlotParts {
    platform::Text* name = nullptr;
    platform::Node* loading = nullptr;
    platform::Image* photo = nullptr;
};

// Slots are found by number, as in "1/Name" and "1/Mask/Photo"; a number the layout does not have
// gives null parts, not an error.
SlotParts PartsOfSlot(platform::Node& layout, int slot) {
    std::string prefix = std::to_string(slot);
    SlotParts parts;
    if (platform::Node* name = layout.Find(prefix + "/Name")) parts.name = name->GetComponent<platform::Text>();
    parts.loading = layout.Find(prefix + "/Loading");
    if (platform::Node* photo = layout.Find(prefix + "/Mask/Photo"))
        parts.photo = photo->GetComponent<platform::Image>();
    return parts;
}

}  // namespace

std::string SearchingScreenManager::FindElements() {
    platform::Node& root = GetNode();
    std::string missing;
    remainingTime = TextAt(root, elements_.remainingTime, missing);
    messageField = TextAt(root, elements_.messageField, missing);
    onlinePlayersText = TextAt(root, elements_.onlinePlayersText, missing);
    for (std::size_t layout = 0; layout < searchingPlayerTransform.size(); ++layout) {
        searchingPlayerTransform[layout] = root.Find(elements_.searchingPlayerTransform[layout]);
        if (!searchingPlayerTransform[layout]) missing += " " + elements_.searchingPlayerTransform[layout];
    }
    // Start and the slot drawing use this pointer without a test, so its absence is reported like
    // a missing element.
    if (!GlobalGameManager::instance) missing += " (the application state)";
    return missing.empty() ? "" : "the searching screen lacks" + missing;
}

void SearchingScreenManager::Awake() {
    ScreenController::Awake();
    instance = this;
}

void SearchingScreenManager::OnDestroy() {
    // Another screen may have taken the pointer in its own Awake; that one must not be cleared
    // here.
    if (instance == this) instance = nullptr;
}

void SearchingScreenManager::Start() {
    if (!IsBound()) return;
    onlinePlayersText->SetText("");
    matchDetails = &GlobalGameManager::instance->GetMatchDetails();
    // A negative count is raised to 0 before the cast, since as an unsigned size it would be
    // enormous.
    playersDetailsInMatch.assign(static_cast<std::size_t>(std::max(0, matchDetails->numberOfPlayers)), {});
    for (platform::Node* layout : searchingPlayerTransform) layout->SetActive(false);
    // Layouts begin at two players: 2 gives index 0 and 3 gives index 1. A count without a layout
    // leaves currentTransform null, and no slots are drawn.
    int layout = matchDetails->numberOfPlayers - 2;
    currentTransform = layout >= 0 && layout < static_cast<int>(searchingPlayerTransform.size())
                           ? searchingPlayerTransform[static_cast<std::size_t>(layout)]
                           : nullptr;
    if (currentTransform) currentTransform->SetActive(true);
    ShowUserDetails();
    ShowOwnSlot();
    ShowMessage(matchDetails->gameMode == GameMode::ONLINE ? ConnectingText : WaitingText);
    remainingTime->SetText("00:00");
    if (InGameUiManager::instance) InGameUiManager::instance->DestroyGameHidePanel();
    if (matchDetails->gameMode == GameMode::PlAY_WITH_FRIENDS) GetNode().StartRoutine(WaitForGameToStart());
    // The routine reads matchDetails and onlinePlayersText unchecked, so it starts after both are
    // set.
    GetNode().StartRoutine(ShowOnlinePlayers());
}

// Slot 0 belongs to the player on this device; ShowUserDetails counts from slot 1 and never
// touches it.
void SearchingScreenManager::ShowOwnSlot() {
    if (!currentTransform) return;
    SlotParts own = PartsOfSlot(*currentTransform, 0);
    if (own.name) own.name->SetText(GlobalGameManager::instance->GetPlayerPersonalDetails().userName);
    if (own.loading) own.loading->SetActive(false);
    if (own.photo && GlobalGameManager::userProfileSprite) own.photo->SetPicture(GlobalGameManager::userProfileSprite);
}

// Empty seats all point at the first slot no opponent holds yet, so it alone says "Searching...".
void SearchingScreenManager::ShowUserDetails() {
    if (!currentTransform) {
        platform::LogError("current transform is null");
        return;
    }
    // For the seats own, B, empty, empty: the own seat is passed over, B takes slot 1, and both
    // empty seats then write to slot 2.
    int slot = 1;
    for (const SeatInSearch& seat : playersDetailsInMatch) {
        SlotParts parts = PartsOfSlot(*currentTransform, slot);
        if (!seat.isFilled) {
            if (parts.name) parts.name->SetText(SearchingText);
            if (parts.loading) parts.loading->SetActive(true);
            continue;
        }
        // Skipped without advancing the slot, so opponents stay packed from slot 1 wherever the
        // player sits in the report.
        if (seat.details.userId == OwnUserId()) continue;
        if (parts.name) parts.name->SetText(seat.details.userName);
        if (parts.loading) parts.loading->SetActive(false);
        // Without a fetched picture the slot keeps the one it already shows.
        if (parts.photo && seat.profileImage) parts.photo->SetPicture(seat.profileImage);
        ++slot;
    }
}

void SearchingScreenManager::OnServerResponseFound(const platform::Json& report) {
    if (!IsBound() || !report.is_array()) return;
    // Seats are matched by position. A report shorter than the table leaves the later seats as
    // they were, and a filled seat is not emptied again here.
    for (std::size_t seat = 0; seat < report.size(); ++seat) {
        if (seat >= playersDetailsInMatch.size()) {
            platform::LogWarning("the report names more seats than the table has; the rest are not shown");
            break;
        }
        SeatInSearch& entry = playersDetailsInMatch[seat];
        std::string userId = platform::MemberText(report[seat], "userId").value_or("");
        // A picture already fetched for the seat's player stays with him.
        if (entry.details.userId != userId) entry.profileImage = nullptr;
        entry.isFilled = true;
        entry.details = PlayerDetails{userId, platform::MemberText(report[seat], "userName").value_or("")};
    }
    ShowUserDetails();
}

void SearchingScreenManager::ShowMessage(const std::string& messageToShow) {
    if (messageField) messageField->SetText(messageToShow);
}

void SearchingScreenManager::ShowRemainingTime(const std::string& timeToShow) {
    // The text is not padded: "9" shows as "00:9".
    if (remainingTime) remainingTime->SetText("00:" + timeToShow);
}

// The result tells the caller whether the wait goes on. At zero or below the message changes but
// the clock keeps its last text; an unreadable value changes nothing on screen.
SearchingScreenManager::CountDown SearchingScreenManager::ShowCountDown(const platform::Json& arguments) {
    const platform::Json* value = platform::FindElement(arguments, 0);
    if (!value || !value->is_number()) {
        platform::LogWarning("the waiting table's countdown is no number");
        return CountDown::Unreadable;
    }
    if (value->get<double>() <= 0) {
        ShowMessage(TimedOutText);
        return CountDown::TimedOut;
    }
    ShowRemainingTime(platform::JsonText(*value).value_or(""));
    return CountDown::Running;
}

// Pictures are matched by user id against the seats filled so far; one for a player not yet seated
// is dropped, not kept for a later report.
void SearchingScreenManager::UpdatedUserProfile(const std::vector<PlayerProfileImage>& profiles) {
    for (const PlayerProfileImage& profile : profiles) {
        for (SeatInSearch& seat : playersDetailsInMatch) {
            if (seat.isFilled && seat.details.userId == profile.userId) seat.profileImage = profile.profileImage;
        }
    }
    ShowUserDetails();
}

platform::Routine SearchingScreenManager::WaitForGameToStart() {
    while (true) {
        co_await platform::Wait(CheckPeriod);
        // A missing socket client counts as a game not yet running, so the polling goes on.
        if (!SocketController::instance || SocketController::instance->GetSocketState() != SocketState::Game_Running)
            continue;
        if (InGameUiManager::instance) InGameUiManager::instance->DestroyOldScreen(InGameScreens::SearchingScreen);
        co_return;
    }
}

// The loop has no end of its own. The wait comes first, so the text stays blank for one period and
// the `continue` below cannot spin without yielding.
platform::Routine SearchingScreenManager::ShowOnlinePlayers() {
    while (true) {
        co_await platform::Wait(CheckPeriod);
        GlobalGameManager* game = GlobalGameManager::instance;
        if (!game) continue;
        int count =
            matchDetails->gameMode == GameMode::ONLINE ? game->ONLINE_PLAYERS : game->PRIVATE_TABLE_ONLINE_PLAYERS;
        onlinePlayersText->SetText(OnlinePlayersPrefix + std::to_string(count));
    }
}

void SearchingScreenManager::OnClickOnButton(const std::string& eventName) {
    if (eventName == "back") {
        OnClickOnBackButton();
        return;
    }
    platform::LogError("UnHandlled Event found in SearchingScreenManager = " + eventName);
}

// An event added to OnClickOnButton has to be named here as well, or it is reported as unknown.
ButtonEventKind SearchingScreenManager::KindOfEvent(std::string_view eventName) const {
    return eventName == "back" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void SearchingScreenManager::OnClickOnBackButton() {
    SoundManager::Play(Sounds::Click);
    InGameUiManager* manager = InGameUiManager::instance;
    if (!manager || manager->ISButtonLock()) return;
    // Locked before loading starts, so a second press meanwhile stops at the test above, though
    // its click still sounds.
    manager->ToggleButtonLock(true);
    manager->LoadMainMenu();
}
