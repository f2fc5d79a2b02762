#pragma once

#include "core/GameEnums.h"
#include "platform/Component.h"
#include "platform/Picture.h"
#include "platform/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Image;
}
class PlayerScript;

// A seat's dice on its panel: shown and made rollable at the start of the seat's turn, rolled by a tap, by
// the computer or by a server event, shown rolling through its frames, then reporting its value.
class DiceScript : public platform::Component {
public:
    using DiceAnimationEnd = std::function<void(DiceNumber)>;

    void Init(PlayerScript& playerParentScript, DiceAnimationEnd diceAnimationFinishMethodCallBack,
              const std::string& colorName);
    void ToggleDice(bool isShowDice, bool canRollDice);
    void OnClickOnDice(bool isRollThroughScript, bool isRollForOpponent, DiceNumber diceNumberToGenerate);
    // The roll on show, if any, ends without a value.
    void StopRoll();
    PlayerScript* GetPlayerParentScript() const { return playerScript; }

    bool IsDiceRollAvailable() const { return isDiceRollAvailable; }
    bool IsDiceAnimationRunning() const { return isDiceAnimationRunning; }
    // The face on show, or nothing before the first roll.
    platform::PictureRef ShownPicture() const;

private:
    platform::Routine ShowRoll(DiceNumber diceNumber);
    bool IsDicePictureShowing() const;

    std::vector<platform::PictureRef> diceAnimationSprites;
    std::vector<platform::PictureRef> diceNumberSprites;
    platform::Image* dice = nullptr;
    DiceAnimationEnd onDiceAnimationEnd;
    bool isDiceRollAvailable = false;
    bool isDiceAnimationRunning = false;
    PlayerScript* playerScript = nullptr;
};
