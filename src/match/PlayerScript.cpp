/*
 * Plays one seat of the match: it owns the seat's part of a turn and keeps its panel, dice and
 * tokens in step. In a practice match OnTurnStarted opens the dice, the dice reports to
 * OnDiceNumberFound, the movable tokens are offered once none is walking, and OnTurnCompleted asks
 * InGameManager for the next turn. Online the turn is not switched from here, and relayed moves
 * are queued and replayed in order. The steps share diceResult, which counts from 0 while the
 * rules count from 1. Awake must find the tokens before Init hands them their pictures.
 */
#include "match/PlayerScript.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "match/AIManager.h"
#include "match/DiceScript.h"
#include "match/DiceSource.h"
#include "match/EngineRandomSource.h"
#include "match/InGameManager.h"
#include "match/MatchObserver.h"
#include "match/TokenChoiceSource.h"
#include "match/TokenScript.h"
#include "match/WorldPlacement.h"
#include "platform/Awaiters.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "rules/Board.h"
#include "rules/MoveRules.h"
#include "rules/TurnRules.h"
#include "screens/InGameUiManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The turn-timer bar shows the server's count less this, over a full scale of 17 seconds.
constexpr float TimerBarHiddenSeconds = 3.0f;
constexpr float TimerBarFullSeconds = 17.0f;
// The computer waits a random time between these two before it rolls.
constexpr double ComputerThinkingMinSeconds = 1.0;
constexpr double ComputerThinkingMaxSeconds = 2.0;
constexpr const char* ComputerPicture = "user_icon/bot";
// The glow picture's ring sits a quarter of its size outside the dice.
constexpr double DiceGlowShare = 1.5;

// Without a match driver the match counts as offline, so the online-only controls stay hidden.
bool IsOfflineMatch() { return !InGameManager::instance || InGameManager::instance->IsOffline(); }

// Gives nullptr both when the path leads nowhere and when the node lacks the component, so callers
// test one result.
template <typename T>
T* ComponentAt(platform::Node& root, const char* path) {
    platform::Node* node = root.Find(path);
    return node ? node->GetComponent<T>() : nullptr;
}

}  // namespace

// The token nodes are named by their ids, "0", "1" and so on, and a token's slot equals its id;
// later code indexes `tokens` by id and relies on this. A missing token is logged and its slot
// stays null, which is why the loops below test each one.
void PlayerScript::Awake() {
    for (int tokenId = 0; tokenId < GameConstant::TOTAL_TOKENS; ++tokenId) {
        tokens[tokenId] = ComponentAt<TokenScript>(GetNode(), std::to_string(tokenId).c_str());
        if (!tokens[tokenId])
            platform::LogError(GetNode().Path() + ": the seat lacks its token " + std::to_string(tokenId));
    }
}

// The order matters: the details are stored first because IsMe compares their user id, and
// BindPanel runs before the lines that use the dice, the life pictures and the markers. The
// closing ResetTurn leaves the seat idle until OnTurnStarted.
void PlayerScript::Init(PlayerDetails playerData, platform::PictureRef tokenSprite, int globalValueToAssign,
                        std::vector<WayPoint> wayPointToAssign, int tokenColorIndex, platform::Node& belongingPlayerUI,
                        platform::PictureRef leftPlayerSprite) {
    playerUI = &belongingPlayerUI;
    globalValue = globalValueToAssign;
    playerDetails = std::move(playerData);
    wayPoints = std::move(wayPointToAssign);
    for (int tokenId = 0; tokenId < GameConstant::TOTAL_TOKENS; ++tokenId) {
        if (tokens[tokenId]) tokens[tokenId]->Init(*this, tokenSprite, tokenId, tokenColorIndex);
    }
    BindPanel(belongingPlayerUI);
    // A number that names no board colour falls back to blue, for the dice alone; the tokens and
    // the panel background get the number as it came.
    auto color = BoardColorFromNumber(tokenColorIndex).value_or(BoardColors::BLUE);
    if (auto* background = ComponentAt<platform::Image>(belongingPlayerUI, "Bg");
        background && InGameManager::instance) {
        background->SetPicture(InGameManager::instance->GetPlayerProfileBg(tokenColorIndex));
    }
    // The callback holds a plain pointer to this seat, so the dice must not report a roll after
    // the seat is gone.
    if (dice)
        dice->Init(
            *this, [this](DiceNumber diceNumber) { OnDiceNumberFound(diceNumber); },
            std::string(BoardColorName(color)));
    SetNodeActive(belongingPlayerUI.Find("Boosters"), false);
    // Offline the count equals the number of life pictures, so all of them show full.
    UpdateLife(IsOfflineMatch() ? static_cast<int>(lifeImages.size()) : playerDetails.playerLife);
    if (auto* marker = leftImage ? leftImage->GetComponent<platform::Image>() : nullptr)
        marker->SetPicture(std::move(leftPlayerSprite));
    SetNodeActive(leftImage, false);
    SetNodeActive(winEffect, false);
    // Chat and gifts belong to online matches; the button opens their screens there.
    SetNodeActive(belongingPlayerUI.Find(IsMe() ? "Chat" : "Gift"), !IsOfflineMatch());
    WireChatAndGift(belongingPlayerUI);
    SetNodeActive(messagePopUp, false);
    // The turn timer counts the server's seconds; a practice match has no time limit to show.
    SetNodeActive(belongingPlayerUI.Find("Timer"), !IsOfflineMatch());
    if (playerName) playerName->SetText(playerDetails.userName);
    ShowPhoto();
    if (IsMe()) PlaceDiceGlow();
    ResetTurn();
}

// The dice, name, photo, timer, arrow, message and lives belong to the panel, while the turn glow,
// the left marker and the win effect hang under the seat's own node. Parts that are absent stay
// null and are skipped where they are used; a missing dice is logged, as the seat cannot roll
// without it.
void PlayerScript::BindPanel(platform::Node& panel) {
    if (platform::Node* diceNode = panel.Find("dice")) dice = diceNode->GetComponent<DiceScript>();
    playerName = ComponentAt<platform::Text>(panel, "UserName");
    profileImage = ComponentAt<platform::Image>(panel, "PhotoBG/Photo");
    timerBar = ComponentAt<platform::Image>(panel, "Timer/Bar");
    arrow = panel.Find("Arrow");
    messagePopUp = panel.Find("Message");
    turnGlowAnimation = GetNode().Find("TurnGlowEffect");
    leftImage = GetNode().Find("Left_Image");
    winEffect = GetNode().Find("WinEffect");
    // Emptied first, so that binding a second time does not list the pictures twice.
    lifeImages.clear();
    if (platform::Node* lives = panel.Find("Life_Container")) {
        for (const auto& life : lives->Children()) {
            if (auto* picture = life->GetComponent<platform::Image>()) lifeImages.push_back(picture);
        }
    }
    if (!dice) platform::LogError(panel.Path() + ": the seat panel lacks its dice");
}

// Online, another player's photo is left as it is here; UpdatedPlayerProfile sets it.
void PlayerScript::ShowPhoto() {
    if (!profileImage) return;
    if (IsMe()) {
        if (GlobalGameManager::userProfileSprite) profileImage->SetPicture(GlobalGameManager::userProfileSprite);
        return;
    }
    // Practice opponents have no picture of their own; they show the robot.
    if (IsOfflineMatch()) profileImage->SetPicture(GetNode().GetEngine()->GetAssets().FindPicture(ComputerPicture));
}

// The in-game controls' dice glow rings the user's own dice, wherever the seat panels are laid out.
void PlayerScript::PlaceDiceGlow() {
    InGameUiManager* ui = InGameUiManager::instance;
    platform::Node* glow = ui ? ui->DiceGlowEffect() : nullptr;
    if (!glow || !dice) return;
    platform::Node& diceNode = dice->GetNode();
    // The glow's position is relative to its own parent, so the dice's world position is converted
    // first. A dice 100 wide gets a glow 150 wide, which leaves 25 on either side.
    glow->Rect().position = LocalPositionAt(*glow, diceNode.WorldPosition());
    glow->Rect().size = diceNode.Size() * DiceGlowShare;
}

void PlayerScript::WireChatAndGift(platform::Node& panel) {
    platform::Node* button = panel.Find(IsMe() ? "Chat" : "Gift");
    auto* clickable = button ? button->GetComponent<platform::Button>() : nullptr;
    if (!clickable) return;
    if (IsMe()) {
        clickable->SetOnClick([this] { OnClickOnChat(); });
    } else {
        clickable->SetOnClick([this] { OnClickOnGift(); });
    }
}

void PlayerScript::OnClickOnChat() {
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::Chat);
}

void PlayerScript::OnClickOnGift() {
    // The gift screen is opened without an argument, so the receiving seat has to be noted before
    // it opens.
    if (InGameManager::instance) InGameManager::instance->targetPlayerForGift = this;
    if (InGameUiManager::instance) InGameUiManager::instance->ShowScreen(InGameScreens::Gift);
}

// Aims at the timer bar, then at the panel, and at the seat itself when Init has not given it a
// panel yet.
platform::Vec2 PlayerScript::GetGiftPos() const {
    if (timerBar) return timerBar->GetNode().WorldPosition();
    return playerUI ? playerUI->WorldPosition() : GetNode().WorldPosition();
}

void PlayerScript::SetNodeActive(platform::Node* node, bool isActive) {
    if (node) node->SetActive(isActive);
}

// The seat's offset is a whole number of steps, so an offset of two steps gives seat 2.
int PlayerScript::SeatIndex() const { return globalValue / rules::Board::SEAT_OFFSET_STEP; }

bool PlayerScript::IsMe() const {
    return GlobalGameManager::instance &&
           playerDetails.userId == GlobalGameManager::instance->GetPlayerPersonalDetails().userId;
}

// Also refreshes the isBot field from the details, so a call is more than a query.
bool PlayerScript::isPlayerBot() {
    isBot = playerDetails.isBotPlayer;
    return isBot;
}

// Online this is false even for a bot's seat, whose rolls and moves are not decided on this
// device. Offline it holds for the opponents, and for the user's seat too under auto play.
bool PlayerScript::IsPlayedByComputer() const {
    if (!IsOfflineMatch()) return false;
    return !IsMe() || (InGameManager::instance && InGameManager::instance->IsAutoPlay());
}

void PlayerScript::UpdatedPlayerProfile(platform::PictureRef picture) {
    if (profileImage) profileImage->SetPicture(std::move(picture));
}

void PlayerScript::DestroyPlayerObject() {
    if (playerUI) playerUI->Destroy();
    GetNode().Destroy();
}

void PlayerScript::OnTurnStarted() {
    InGameManager* manager = InGameManager::instance;
    if (!manager || manager->IsGameEnded()) return;
    ToggleTurnGlowEffect(true);
    turnRemainingTime = GameConstant::USER_TURN_TIME;
    if (dice) dice->ToggleDice(true, true);
    // The observer hears of the turn before the computer's wait begins, so a turn's start is
    // reported ahead of its roll.
    if (manager->Observer()) manager->Observer()->OnTurnStarted(*this);
    if (IsPlayedByComputer()) GetNode().StartRoutine(RollAfterThinking());
}

// Runs on the seat's node, so StopAllRoutines in StopGame also ends a wait that has not led to a
// roll yet.
platform::Routine PlayerScript::RollAfterThinking() {
    co_await platform::Wait(
        GetNode().GetEngine()->GetRandom().Range(ComputerThinkingMinSeconds, ComputerThinkingMaxSeconds));
    if (dice) dice->OnClickOnDice(true, false, DiceNumber::ONE);
}

void PlayerScript::ResetTurn() {
    if (tokens[0]) {
        if (timerBar) timerBar->SetFillAmount(0);
        if (dice) dice->ToggleDice(false, false);
        for (TokenScript* token : tokens) {
            if (token) token->ToggleMovableToken(false);
        }
    }
    ToggleTurnGlowEffect(false);
}

void PlayerScript::ToggleTurnGlowEffect(bool isShow) {
    SetNodeActive(turnGlowAnimation, isShow);
    SetNodeActive(arrow, isShow);
}

void PlayerScript::OnDiceNumberFound(DiceNumber diceNumber) {
    InGameManager* manager = InGameManager::instance;
    // A roll still showing when the match ended comes to nothing.
    if (!manager || manager->IsGameEnded()) return;
    // Stored before anything is offered, because the default move and the play-again rule read it
    // later in the turn.
    diceResult = diceNumber;
    if (dice) dice->ToggleDice(true, false);
    if (manager->Observer()) manager->Observer()->OnDiceRolled(*this, diceNumber);
    GetNode().StartRoutine(OfferWhenTokensStopped(diceNumber));
}

// Which tokens can move depends on where they stand, so the offer waits until the seat's last walk
// is over.
platform::Routine PlayerScript::OfferWhenTokensStopped(DiceNumber diceNumber) {
    if (IsMovingAnyToken()) {
        // Withdraws the old offer during the wait; the dice number is not used when hiding.
        ToggleMovableToken(false, DiceNumber::ONE);
        co_await platform::WaitUntil([this] { return !IsMovingAnyToken(); });
    }
    // The match may have ended during the wait, so this is asked again.
    if (!InGameManager::instance || InGameManager::instance->IsGameEnded()) co_return;
    // Offering comes before choosing, since PreparedChoice and GetDefaultTokenToMove accept only
    // tokens that are active.
    ToggleMovableToken(true, diceNumber);
    ChooseTokenToMove(diceNumber);
}

// Online a token is picked only for the user's own seat; the others wait for their relayed moves.
// Offline the computer takes a prepared choice first and asks AIManager when there is none, while
// the user gets the rules' default. When nothing is chosen, the offered tokens wait for a tap.
void PlayerScript::ChooseTokenToMove(DiceNumber diceNumber) {
    TokenScript* chosen = nullptr;
    bool isMoveThroughScript = false;
    if (!IsOfflineMatch()) {
        if (IsMe()) chosen = GetDefaultTokenToMove();
    } else if (IsPlayedByComputer()) {
        chosen = PreparedChoice();
        AIManager* opponent = AIManager::instance;
        if (!chosen && opponent)
            chosen = opponent->GetBestTokenToMove(opponent->GetTokenStats(*this, diceNumber), *this, diceNumber);
        isMoveThroughScript = true;
    } else {
        chosen = GetDefaultTokenToMove();
    }
    if (chosen) chosen->OnClickOnToken(isMoveThroughScript);
}

void PlayerScript::ToggleMovableToken(bool isShow, DiceNumber diceNumber) {
    if (!isShow) {
        for (TokenScript* token : tokens) {
            if (token) token->ToggleMovableToken(false);
        }
        return;
    }
    int movable = 0;
    for (TokenScript* token : tokens) {
        if (token && token->CheckMovableToken(diceNumber)) ++movable;
    }
    // No token can use this roll, so the turn is completed at once. Online this still checks
    // shared squares and the win, but OnTurnCompleted returns before it switches the turn.
    if (movable == 0) OnTurnCompleted(false, false, true);
}

// Gives nullptr when there is no source, no offered token or no choice left, and the caller then
// falls back to AIManager.
TokenScript* PlayerScript::PreparedChoice() const {
    TokenChoiceSource* prepared = InGameManager::instance ? InGameManager::instance->GetChoiceSource() : nullptr;
    if (!prepared) return nullptr;
    std::vector<int> offered;
    for (TokenScript* token : tokens) {
        if (token && token->IsActive()) offered.push_back(token->GetTokenId());
    }
    if (offered.empty()) return nullptr;
    std::optional<int> choice = prepared->NextChoice(*this, offered);
    if (!choice) return nullptr;
    // With tokens 0 and 1 offered, a choice of 3 is logged and refused. The test also keeps the
    // index below within the array, as the offered ids come from the tokens themselves.
    if (std::find(offered.begin(), offered.end(), *choice) == offered.end()) {
        platform::LogError("the prepared choice, token " + std::to_string(*choice) + ", is not offered to seat " +
                           std::to_string(SeatIndex()) + "; the computer chooses");
        return nullptr;
    }
    return tokens[static_cast<std::size_t>(*choice)];
}

TokenScript* PlayerScript::GetDefaultTokenToMove() const {
    InGameManager* manager = InGameManager::instance;
    if (!manager) return nullptr;
    // The rules want the value on the dice, so 1 is added: a stored 5 is passed as a six.
    const int tokenId =
        rules::MoveRules::DefaultTokenToMove(manager->TableSnapshot(), SeatIndex(), ToNumber(diceResult) + 1);
    // A negative id means the rules name no default, and the choice is left to the player.
    if (tokenId < 0) return nullptr;
    TokenScript* token = tokens[static_cast<std::size_t>(tokenId)];
    // Only an offered token moves: after the first tap nothing is offered any more.
    return token && token->IsActive() ? token : nullptr;
}

// The win is checked before the turn is switched, because OnPlayerWin sets isPass, which
// IsPlayAgain reads, and the check for an ended match must come after the win is reported.
void PlayerScript::OnTurnCompleted(bool isKilledAnyToken, bool isTokenPass, bool isTokenNotAvailableToMove) {
    InGameManager* manager = InGameManager::instance;
    if (!manager) return;
    manager->ValidateTokensOnSamePos();
    CheckIfWin();
    if (!IsOfflineMatch() || manager->IsGameEnded()) return;
    int diceValue = ToNumber(diceResult) + 1;
    manager->SwitchTurn(
        rules::TurnRules::IsPlayAgain(diceValue, isKilledAnyToken, isTokenPass, isTokenNotAvailableToMove, isPass), "");
}

// A missing token does not count as home, so a seat that lacks one cannot win.
void PlayerScript::CheckIfWin() {
    int home = 0;
    for (TokenScript* token : tokens) {
        if (token && token->GetCurrentPos() == TokenScript::END_POS) ++home;
    }
    if (home == GameConstant::TOTAL_TOKENS) OnPlayerWin();
}

bool PlayerScript::IsMovingAnyToken() const {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const TokenScript* token) { return token && token->IsTokenMoving(); });
}

// With 20 seconds left the bar shows 17 of 17 and is full; with 10 it shows 7 of 17, about 0.41.
// At 4 seconds the shown value is 1 and the dice is closed, so the user cannot start a roll just
// before the server's time runs out. Below 3 it stays at 0.
void PlayerScript::ShowRemainingTime(float remainigTime) {
    float shown = remainigTime < TimerBarHiddenSeconds ? 0.0f : remainigTime - TimerBarHiddenSeconds;
    if (shown <= 1.0f && dice) dice->ToggleDice(false, false);
    turnRemainingTime = static_cast<int>(std::trunc(shown));
    if (timerBar) timerBar->SetFillAmount(shown / TimerBarFullSeconds);
}

// Fills from the first picture on: a count of 2 with three pictures fills indexes 0 and 1 and
// empties index 2. Zero empties them all, and a count above their number fills them all.
void PlayerScript::UpdateLife(int lifeCount) {
    InGameUiManager* ui = InGameUiManager::instance;
    platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    platform::PictureRef full = ui ? ui->filledLifeSprite : assets.FindPicture("Life/Full");
    platform::PictureRef empty = ui ? ui->emptyLifeSprite : assets.FindPicture("Life/Empty");
    for (std::size_t i = 0; i < lifeImages.size(); ++i)
        lifeImages[i]->SetPicture(static_cast<int>(i) < lifeCount ? full : empty);
}

void PlayerScript::OnPlayerLeft() {
    // Recorded even when the seat has no panel yet; the tokens and the marker change only after
    // Init.
    isLeft = true;
    if (!playerUI) return;
    for (TokenScript* token : tokens) {
        if (token) token->OnPlayerLeft();
    }
    SetNodeActive(leftImage, true);
}

void PlayerScript::StopGame() {
    // A stopped match plays nothing more. Its seats reach the match through `InGameManager::instance`, which
    // names the next match once that has loaded, so a roll or a move still under way would play there.
    GetNode().StopAllRoutines();
    relayedMoves_.clear();
    // Stopping the routines cuts PlayRelayedMoves off before its last line, so the flag is cleared
    // here; left set, it would keep later relayed moves in the queue unplayed.
    isPlayingRelayedMoves_ = false;
    if (dice) dice->StopRoll();
    for (TokenScript* token : tokens) {
        if (token) token->StopGame();
    }
    ResetTurn();
}

void PlayerScript::OnPlayerWin() {
    SetNodeActive(winEffect, true);
    // Set before the match driver is told and not cleared in this class, so the turn rules see the
    // seat as finished from here on.
    isPass = true;
    if (InGameManager::instance) InGameManager::instance->OnPlayerWin(playerDetails.userId);
}

// A prepared roll wins over the practice dice, which makes a match repeatable from a given list of
// rolls.
DiceNumber PlayerScript::GetDiceNumber() {
    DiceSource* prepared = InGameManager::instance ? InGameManager::instance->GetDiceSource() : nullptr;
    if (std::optional<DiceNumber> roll = prepared ? prepared->NextRoll(*this) : std::nullopt) return *roll;
    // Position 0 counts as the yard and a missing token as being there; a token that has reached
    // home has a position above 0 and makes this false.
    bool isAllTokensInYard = std::none_of(tokens.begin(), tokens.end(),
                                          [](const TokenScript* token) { return token && token->GetCurrentPos() > 0; });
    bool isBotWinner = InGameManager::instance && InGameManager::instance->isBotWinner;
    EngineRandomSource random(GetNode().GetEngine()->GetRandom());
    // The practice dice counts from 1 and DiceNumber from 0, so a six becomes 5.
    return static_cast<DiceNumber>(practiceDice_.GetDiceNumber(isAllTokensInYard, isBotWinner, random) - 1);
}

// Moves can arrive faster than the tokens walk, so they are queued. One routine empties the queue;
// the flag prevents a second from starting beside it and playing two moves at once.
void PlayerScript::OnTokenMoveEventFound(int tokenId, DiceNumber diceNumber) {
    relayedMoves_.push_back({tokenId, diceNumber});
    if (!isPlayingRelayedMoves_) GetNode().StartRoutine(PlayRelayedMoves());
}

platform::Routine PlayerScript::PlayRelayedMoves() {
    isPlayingRelayedMoves_ = true;
    while (!relayedMoves_.empty()) {
        if (IsMovingAnyToken()) co_await platform::WaitUntil([this] { return !IsMovingAnyToken(); });
        RelayedMove move = relayedMoves_.front();
        relayedMoves_.pop_front();
        // Each move brings its own roll, since a later one may have replaced diceResult while the
        // move waited.
        diceResult = move.diceNumber;
        // An id outside the valid range would index past the tokens; such a move is dropped and
        // the next one is played.
        if (!rules::Board::IsValidTokenId(move.tokenId)) continue;
        if (TokenScript* token = tokens[static_cast<std::size_t>(move.tokenId)]) token->OnClickOnToken(true);
    }
    // Reached when the last move has been started, not when its walk has ended. A move that
    // arrives during that walk starts a new routine, which waits for the token first.
    isPlayingRelayedMoves_ = false;
}

// Relays the roll alone; the move follows separately through OnTokenMoveEventFound, as
// ChooseTokenToMove picks nothing for another player's seat online.
void PlayerScript::OnDiceRollEventFound(DiceNumber diceNumber) {
    if (dice) dice->OnClickOnDice(true, true, diceNumber);
}
