/*
 * Runs one seat's dice: it decides whether a roll may start, settles the face, plays the frames
 * and reports the value through the callback given to Init. OnClickOnDice is the entry for taps,
 * scripted rolls and opponents' rolls, and hands the face to ShowRoll. Two flags carry the state:
 * isDiceRollAvailable admits the user's tap, and isDiceAnimationRunning holds off a second roll.
 * Init has to come first, because without a seat OnClickOnDice does nothing.
 */
#include "match/DiceScript.h"

#include "core/GameConstant.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "online/SocketController.h"
#include "platform/Awaiters.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Tweens.h"
#include "screens/InGameUiManager.h"
#include "screens/SoundManager.h"

namespace {

constexpr double RollPunch = 0.18;

bool IsOfflineMatch() { return !InGameManager::instance || InGameManager::instance->IsOffline(); }

// The value the server announced for this turn, when it announced one.
std::optional<DiceNumber> AnnouncedDiceNumber() {
    if (!InGameManager::instance) return std::nullopt;
    // The match driver keeps the face as 1 to 6, and 0 when the report named none. An announced 4
    // becomes the enumerator numbered 3.
    int announced = InGameManager::instance->dicenumber1;
    if (announced < 1 || announced > 6) return std::nullopt;
    return static_cast<DiceNumber>(announced - 1);
}

}  // namespace

void DiceScript::Init(PlayerScript& playerParentScript, DiceAnimationEnd diceAnimationFinishMethodCallBack,
                      const std::string& colorName) {
    dice = GetNode().GetComponent<platform::Image>();
    if (auto* button = GetNode().GetComponent<platform::Button>()) {
        button->SetOnClick([this] { OnClickOnDice(false, false, DiceNumber::ONE); });
    }
    playerScript = &playerParentScript;
    onDiceAnimationEnd = std::move(diceAnimationFinishMethodCallBack);
    const platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    diceNumberSprites = assets.PicturesIn("Dices/" + colorName + "Dice");
    diceAnimationSprites = assets.PicturesIn("Dices/" + colorName + "DiceAnimation");
    // ShowRoll uses the face number as an index into these pictures; with fewer than six, a high
    // face would leave the last animation frame on show.
    if (diceNumberSprites.size() != 6)
        platform::LogError("the dice of " + colorName + " has " + std::to_string(diceNumberSprites.size()) + " faces");
    if (dice && !diceNumberSprites.empty()) dice->SetPicture(diceNumberSprites.front());
}

void DiceScript::ToggleDice(bool isShowDice, bool canRollDice) {
    if (playerScript && playerScript->IsMe() && InGameUiManager::instance)
        InGameUiManager::instance->ToggleDiceGlowEffect(canRollDice);
    GetNode().SetActive(isShowDice);
    isDiceRollAvailable = canRollDice;
}

void DiceScript::OnClickOnDice(bool isRollThroughScript, bool isRollForOpponent, DiceNumber diceNumberToGenerate) {
    if (!playerScript) return;
    // A roll asked for while another is shown is dropped before a face is drawn for it: a drawn face that is
    // never shown would move the seat's six counter all the same.
    if (isDiceAnimationRunning) return;
    DiceNumber diceNumber = diceNumberToGenerate;
    if (!playerScript->isPlayerBot()) diceNumber = AnnouncedDiceNumber().value_or(diceNumber);
    if (!isRollForOpponent) {
        // A refused tap returns before GetDiceNumber is asked, so no face is drawn for it.
        if (!isRollThroughScript && !(playerScript->IsMe() && isDiceRollAvailable)) return;
        diceNumber = IsOfflineMatch() ? playerScript->GetDiceNumber() : AnnouncedDiceNumber().value_or(diceNumber);
    }
    isDiceRollAvailable = false;
    GetNode().StartRoutine(ShowRoll(diceNumber));
    ToggleDice(true, false);
}

void DiceScript::StopRoll() {
    GetNode().StopAllRoutines();
    // The stopped routine no longer reaches its own reset. Without this line later rolls would be
    // refused as if one were still on show.
    isDiceAnimationRunning = false;
}

bool DiceScript::IsDicePictureShowing() const { return dice && dice->IsEnabled() && GetNode().IsActiveInHierarchy(); }

platform::Routine DiceScript::ShowRoll(DiceNumber diceNumber) {
    isDiceAnimationRunning = true;
    // The server rolls the user's dice as the user sees it roll; it announced the face beforehand.
    if (!IsOfflineMatch() && playerScript && playerScript->IsMe() && SocketController::instance)
        SocketController::instance->SendDiceRequest(ToNumber(diceNumber));
    SoundManager::Play(Sounds::Dice);
    if (IsDicePictureShowing())
        platform::PunchScale(GetNode(), {RollPunch, RollPunch},
                             GameConstant::DICE_ANIMATION_DELAY * diceAnimationSprites.size(), 2, 0.5);
    for (const platform::PictureRef& frame : diceAnimationSprites) {
        // Frames of a hidden dice are passed over together with their waits, so the value is still
        // reported, only sooner.
        if (!IsDicePictureShowing()) continue;
        dice->SetPicture(frame);
        co_await platform::Wait(GameConstant::DICE_ANIMATION_DELAY);
    }
    std::size_t face = static_cast<std::size_t>(ToNumber(diceNumber));
    if (dice && face < diceNumberSprites.size()) dice->SetPicture(diceNumberSprites[face]);
    // The running flag is still set during the callback, so a roll asked for from inside it on
    // this dice is dropped.
    if (onDiceAnimationEnd) onDiceAnimationEnd(diceNumber);
    isDiceAnimationRunning = false;
    co_await platform::WaitFrame();
}

platform::PictureRef DiceScript::ShownPicture() const { return dice ? dice->GetPicture() : nullptr; }
