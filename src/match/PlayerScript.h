#pragma once

#include "core/GameEnums.h"
#include "core/MatchDetails.h"
#include "match/WayPoint.h"
#include "platform/Component.h"
#include "platform/Picture.h"
#include "platform/Routine.h"
#include "rules/PracticeDice.h"

#include <array>
#include <deque>
#include <vector>

namespace platform {
class Image;
class Node;
class Text;
}  // namespace platform
class DiceScript;
class TokenScript;

// One seat of the board: its participant, its four tokens, its path and its panel, and the seat's part of
// the turn cycle (turn display, the roll's outcome, the offer of movable tokens, the end of a turn).
class PlayerScript : public platform::Component {
public:
    void Awake() override;

    void Init(PlayerDetails playerData, platform::PictureRef tokenSprite, int globalValueToAssign,
              std::vector<WayPoint> wayPointToAssign, int tokenColorIndex, platform::Node& belongingPlayerUI,
              platform::PictureRef leftPlayerSprite);

    const PlayerDetails& GetPlayerData() const { return playerDetails; }
    const std::array<TokenScript*, 4>& GetAllTokens() const { return tokens; }
    const std::vector<WayPoint>& GetWayPoint() const { return wayPoints; }
    int GetGlobalValue() const { return globalValue; }
    DiceNumber GetDiceResult() const { return diceResult; }
    // The roll an online opponent moves with, as the server relayed it.
    void SetDiceResult(DiceNumber diceNumber) { diceResult = diceNumber; }
    bool IsLeft() const { return isLeft; }
    bool IsPass() const { return isPass; }
    // The seat's index on the board, 0 to 3 (its offset on the shared track is 13 per seat).
    int SeatIndex() const;
    bool IsMe() const;
    bool isPlayerBot();
    // Whether the device plays this seat itself: a computer player of a practice match, or every seat of a
    // simulated match.
    bool IsPlayedByComputer() const;
    DiceScript* GetDice() const { return dice; }
    platform::Node* GetPlayerUI() const { return playerUI; }
    void UpdatedPlayerProfile(platform::PictureRef picture);
    // Chat opens from the user's own panel, a gift for this seat from every other panel.
    void OnClickOnChat();
    void OnClickOnGift();
    platform::Node* GetMessagePopUp() const { return messagePopUp; }
    // Where gifts start and land: the seat's timer bar, in world space.
    platform::Vec2 GetGiftPos() const;
    void DestroyPlayerObject();

    void OnTurnStarted();
    void ResetTurn();
    void ToggleTurnGlowEffect(bool isShow);
    void OnDiceNumberFound(DiceNumber diceNumber);
    void ToggleMovableToken(bool isShow, DiceNumber diceNumber);
    TokenScript* GetDefaultTokenToMove() const;
    void OnTurnCompleted(bool isKilledAnyToken, bool isTokenPass, bool isTokenNotAvailableToMove);
    void CheckIfWin();
    bool IsAvailable() const { return !isPass && !isLeft; }
    bool IsMovingAnyToken() const;
    void ShowRemainingTime(float remainigTime);
    void UpdateLife(int lifeCount);
    void OnPlayerLeft();
    void StopGame();
    void OnPlayerWin();

    DiceNumber GetDiceNumber();
    void OnDiceRollEventFound(DiceNumber diceNumber);
    // An online opponent's move as the server relayed it. A move that comes while one of the seat's tokens
    // still walks waits for the walk; moves play in the order they came.
    void OnTokenMoveEventFound(int tokenId, DiceNumber diceNumber);
    // Relayed moves that came and have not started walking yet.
    bool HasRelayedMovesWaiting() const { return !relayedMoves_.empty(); }
    int ContinuesSixAppearCount() const { return practiceDice_.ContinuesSixAppearCount(); }

    int turnRemainingTime = 0;

private:
    void BindPanel(platform::Node& panel);
    void ShowPhoto();
    void PlaceDiceGlow();
    void WireChatAndGift(platform::Node& panel);
    platform::Routine RollAfterThinking();
    platform::Routine PlayRelayedMoves();
    // The roll's tokens are offered once none of the seat's tokens is still moving, then a forced or
    // chosen move starts.
    platform::Routine OfferWhenTokensStopped(DiceNumber diceNumber);
    void ChooseTokenToMove(DiceNumber diceNumber);
    // The prepared choice among the offered tokens, if a choice source is set and names one of them.
    TokenScript* PreparedChoice() const;
    void SetNodeActive(platform::Node* node, bool isActive);

    PlayerDetails playerDetails;
    std::array<TokenScript*, 4> tokens{};
    std::vector<WayPoint> wayPoints;
    DiceScript* dice = nullptr;
    platform::Image* profileImage = nullptr;
    platform::Image* timerBar = nullptr;
    platform::Text* playerName = nullptr;
    bool isPass = false;
    bool isLeft = false;
    bool isBot = false;
    DiceNumber diceResult = DiceNumber::ONE;
    int globalValue = 0;
    platform::Node* turnGlowAnimation = nullptr;
    platform::Node* leftImage = nullptr;
    platform::Node* messagePopUp = nullptr;
    platform::Node* arrow = nullptr;
    platform::Node* playerUI = nullptr;
    platform::Node* winEffect = nullptr;
    std::vector<platform::Image*> lifeImages;
    rules::PracticeDice practiceDice_;
    struct RelayedMove {
        int tokenId;
        DiceNumber diceNumber;
    };
    std::deque<RelayedMove> relayedMoves_;
    bool isPlayingRelayedMoves_ = false;
};
