/*
 * Turns a finished match into a shown and recorded result. Start first quiets the socket client,
 * then has ShowDetails write the heading, switch on the online or the practice panel and fill it,
 * and stops the game last. Match details, progress and settings are read from GlobalGameManager,
 * while the win flag is worked out once in ShowDetails and passed down, so the texts, counter,
 * analytics and sound agree. The counter must be raised before the online panel reads it and
 * before the progress is handed on. A handled button then leads back to the main menu.
 */
#include "match/WinningScreenManager.h"

#include "core/GlobalGameManager.h"
#include "dice/DiceVerdict.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "online/SocketController.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/ElementFinder.h"
#include "screens/InGameUiManager.h"
#include "screens/SoundManager.h"

#include <optional>

namespace {

// Null when there is no GlobalGameManager. ShowDetails checks for that before it calls the helpers
// below, which is why they dereference the result straight away; a new caller of those helpers has
// to make the same check.
const MatchDetails* Match() {
    return GlobalGameManager::instance ? &GlobalGameManager::instance->GetMatchDetails() : nullptr;
}

constexpr platform::Color kVerifiedColour{0.49, 0.88, 0.54, 1};
constexpr platform::Color kWarningColour{1.0, 0.54, 0.48, 1};

// Picks one of four counters: a lost quick match gives QuickLose, a won classic one ClassicWin.
// ShowOnlineDetails also calls it with both outcomes to read the two totals of the same variant.
MatchCounters ResultCounter(bool isQuickMode, bool isWon) {
    if (isWon) return isQuickMode ? MatchCounters::QuickWin : MatchCounters::ClassicWin;
    return isQuickMode ? MatchCounters::QuickLose : MatchCounters::ClassicLose;
}

}  // namespace

std::string WinningScreenManager::FindElements() {
    ElementFinder finder(GetNode());
    headingText = finder.FindComponent<platform::Text>(elements_.headingText, "Text");
    messageText = finder.FindComponent<platform::Text>(elements_.messageText, "Text");
    onlineModeScreen = finder.Find(elements_.onlineModeScreen);
    offlineModeScreen = finder.Find(elements_.offlineModeScreen);
    // Emptied first so that a second binding does not append the rows again and shift the rank
    // that ShowPracticeDetails uses as index.
    playersRecord.clear();
    for (const std::string& row : elements_.playersRecord) playersRecord.push_back(finder.Find(row));
    // An empty string means every part was found; otherwise the text names what is missing.
    return finder.Missing().empty() ? "" : "the result screen lacks " + finder.Missing();
}

void WinningScreenManager::Start() {
    // The match is over for the game-server client too: nothing it still receives plays on.
    if (SocketController::instance) {
        SocketController::instance->SetSocketState(SocketState::NULL_);
        // Done before ShowDetails, because ShowDiceVerdict reads the verdict there and does not
        // look again later.
        SocketController::instance->CheckQueuedReveal();
    }
    // ShowDetails uses the heading, message and panel pointers without null checks, so it needs a
    // complete binding. Without one the result is neither shown nor counted, yet the game below is
    // still stopped.
    if (IsBound()) ShowDetails();
    if (InGameManager::instance) InGameManager::instance->StopGame();
}

bool WinningScreenManager::HasUserWon() {
    const MatchDetails* match = Match();
    // With no finisher recorded there is no first place to compare, so the result counts as a
    // loss.
    if (!match || match->winnersList.empty() || !GlobalGameManager::instance) return false;
    return match->winnersList.front() == GlobalGameManager::instance->GetPlayerPersonalDetails().userId;
}

void WinningScreenManager::ShowDetails() {
    const MatchDetails* match = Match();
    if (!match) return;
    bool isWon = HasUserWon();
    messageText->SetText(isWon ? "You win" : "You Lose");
    headingText->SetText(isWon ? "WIN" : "LOSE");
    bool isOffline = match->gameMode == GameMode::OFFLINE;
    onlineModeScreen->SetActive(!isOffline);
    offlineModeScreen->SetActive(isOffline);
    // Counting comes before the panels are filled, so the online totals include this match: with 4
    // earlier wins, a fifth shows as 5. Every call of ShowDetails adds one, so it must run once
    // per match.
    CountResult(isWon);
    LogResult(isWon);
    if (isOffline) {
        ShowPracticeDetails();
    } else {
        ShowOnlineDetails(isWon);
    }
    PlayResultSound(isWon);
    // CountResult has already changed the progress in place, so this has to stay after it for the
    // new count to be included.
    GlobalGameManager::instance->SetPlayerProgressData(nullptr, true);
}

void WinningScreenManager::CountResult(bool isWon) {
    const MatchDetails& match = *Match();
    // Held by reference: the increment below must reach the manager's own data, not a copy.
    PlayerProgressData& progress = GlobalGameManager::instance->GetPlayerProgressData();
    ++progress.Counter(match.gameMode, ResultCounter(match.isQuickMode, isWon));
}

void WinningScreenManager::LogResult(bool isWon) {
    GameMode mode = Match()->gameMode;
    std::string outcome = isWon ? "win" : "lose";
    if (mode == GameMode::OFFLINE) {
        GlobalGameManager::instance->LogAnalyticsEvent("PracticeMode", "PracticeModeEnd", outcome);
    } else if (mode == GameMode::ONLINE) {
        GlobalGameManager::instance->LogAnalyticsEvent("Online_Multiplayer", "OnlineMultiplayer_End", outcome,
                                                       "source");
    } else {
        GlobalGameManager::instance->LogAnalyticsEvent("Play_With_Friends", "PlayWithFriends_End", outcome, "source");
    }
}

void WinningScreenManager::ShowOnlineDetails(bool isWon) {
    const MatchDetails& match = *Match();
    const PlayerProgressData& progress = GlobalGameManager::instance->GetPlayerProgressData();
    if (platform::Node* crown = onlineModeScreen->Find("Profile/Crwon")) crown->SetActive(isWon);
    // The amounts are texts and only get a sign put in front: an entry amount of "50" shows as
    // "-50" after a loss. The stored balance is not changed here.
    SetText(onlineModeScreen, "Profile/Coins", isWon ? "+" + match.winnigAmount : "-" + match.entryAmount);
    SetText(onlineModeScreen, "Wins/Text",
            std::to_string(progress.Counter(match.gameMode, ResultCounter(match.isQuickMode, true))));
    SetText(onlineModeScreen, "Lose/Text",
            std::to_string(progress.Counter(match.gameMode, ResultCounter(match.isQuickMode, false))));
    SetText(onlineModeScreen, "Profile/Name", GlobalGameManager::instance->GetPlayerPersonalDetails().userName);
    platform::Node* photo = onlineModeScreen->Find("Profile/Mask/Photo");
    platform::Image* picture = photo ? photo->GetComponent<platform::Image>() : nullptr;
    // Without a user picture the image keeps the one the scene gave it.
    if (picture && GlobalGameManager::userProfileSprite) picture->SetPicture(GlobalGameManager::userProfileSprite);
    ShowDiceVerdict();
}

// The check of the match's dice against their reveal, in a line under the counts: green when every roll
// holds, a warning naming what failed otherwise, and a warning too when no reveal came.
void WinningScreenManager::ShowDiceVerdict() {
    platform::Node* line = onlineModeScreen->Find("Dice");
    auto* label = line ? line->GetComponent<platform::Text>() : nullptr;
    if (!label) return;
    // There are two ways to have no verdict: a null pointer when there is no socket controller,
    // and an empty optional when the witness has reached none. Both end in the same warning, so
    // the pointer is tested before the optional.
    const std::optional<dice::DiceVerdict>* verdict =
        SocketController::instance ? &SocketController::instance->GetDiceWitness().Verdict() : nullptr;
    if (!verdict || !verdict->has_value()) {
        label->SetText("Dice not checked: the server revealed no seed");
        label->SetColor(kWarningColour);
        return;
    }
    label->SetText((*verdict)->Text());
    label->SetColor((*verdict)->isVerified ? kVerifiedColour : kWarningColour);
}

void WinningScreenManager::ShowPracticeDetails() {
    const MatchDetails& match = *Match();
    // Walks the rows, not the winners, so that unused rows get hidden: with two finishers and four
    // rows, ranks 0 and 1 are filled and 2 and 3 switched off. Finishers beyond the last row are
    // not shown.
    for (std::size_t rank = 0; rank < playersRecord.size(); ++rank) {
        const PlayerScript* finisher = nullptr;
        if (rank < match.winnersList.size() && InGameManager::instance)
            finisher = InGameManager::instance->GetPlayerObject(match.winnersList[rank]);
        // A row is also hidden when its winner has no player object, so a rank can be missing
        // between two shown ones.
        playersRecord[rank]->SetActive(finisher != nullptr);
        if (!finisher) continue;
        SetText(playersRecord[rank], "Name", finisher->GetPlayerData().userName);
        // The user's own row stands out from the computer players'.
        if (platform::Node* mark = playersRecord[rank]->Find("You")) mark->SetActive(finisher->IsMe());
    }
}

// Parts reached through here are optional: a missing root, path or text component is passed over
// silently, unlike those FindElements reports.
void WinningScreenManager::SetText(platform::Node* root, const std::string& path, const std::string& text) {
    platform::Node* node = root ? root->Find(path) : nullptr;
    if (auto* label = node ? node->GetComponent<platform::Text>() : nullptr) label->SetText(text);
}

// A fanfare or a sigh, as the result is shown; silent when the player switched effects off.
void WinningScreenManager::PlayResultSound(bool isWon) {
    if (!GlobalGameManager::instance->GetSettingsData().isSfxOn) return;
    platform::Engine* engine = GetNode().GetEngine();
    if (const platform::SoundClip* clip = engine->GetAssets().FindSound(isWon ? "Win" : "Lose"))
        engine->GetAudio().PlayEffect(*clip);
}

void WinningScreenManager::OnClickOnButton(const std::string& eventName) {
    SoundManager::Play(Sounds::Click);
    InGameUiManager* ui = InGameUiManager::instance;
    // The click sound has already played by now, so a press during the lock is heard but does
    // nothing more.
    if (ui && ui->ISButtonLock()) return;
    if (ui) ui->ToggleButtonLock(true);
    if (KindOfEvent(eventName) != ButtonEventKind::Handled) return;
    if (InGameManager::instance) InGameManager::instance->LoadMainMenu();
}

// Both names lead to the main menu; the comparison is exact, including case.
ButtonEventKind WinningScreenManager::KindOfEvent(std::string_view eventName) const {
    return eventName == "back" || eventName == "home" ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}
