#pragma once

#include "core/GameEnums.h"
#include "match/WayPoint.h"
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Picture.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "rules/MoveOutcome.h"
#include "screens/TappableToken.h"

#include <optional>
#include <vector>

namespace platform {
class Collider;
class Image;
class Node;
}  // namespace platform
class PlayerScript;

// One token: where it stands on its seat's path, whether this roll offers it, and its moves: the step by
// step walk forward, what happens where it stops (a safe square, a capture, home), the walk back to the
// yard after a capture, and the place the stack layout gives it. Whether it may move, its steps and what
// its landing does are the rules' answers (`rules::MoveRules`) for the table as it stands; the token
// shows them.
class TokenScript : public platform::Component, public TappableToken {
public:
    static constexpr int END_POS = 57;

    void Init(PlayerScript& tokenGroupScript, platform::PictureRef sprite, int tokenIdToAssign, int tokenColor);

    bool CheckMovableToken(DiceNumber diceNumber);
    void ToggleMovableToken(bool isShow);
    void ResetTurn() { ToggleMovableToken(false); }
    bool IsActive() const { return canMoveThisToken; }

    void OnClickOnToken(bool isMoveThroughScript) override;
    void StartMoving();
    void OnStopMoving();
    void OnGotKilled();

    int GetGlobalPos() const;
    int GetCurrentPos() const { return currentPos; }
    int GetTokenId() const { return tokenId; }
    bool IsInHomeLane() const { return currentPos > rules::Board::LAST_TRACK_POS; }
    // A square where no token is captured: a safe track square, the home lane or home. -1 asks about the
    // token's own position.
    bool IsOnStopPoint(int pos) const;
    PlayerScript* GetParentScript() const { return parentPlayerScript; }
    bool IsMoving() const { return isMovingToken; }
    bool IsTokenMoving() const { return isMovingToken || isMovingTokenToHome; }
    // Captured and on its way back (or about to go): the rules already count it as in the yard.
    bool IsReturningToYard() const { return isMovingTokenToHome; }

    void SetLayer(int layerIndex);
    int Getlayer() const;
    // Glides the token to a point of the board's frame (the stack layout's slot).
    void SetPos(platform::Vec2 boardPoint);
    void SetScale(float scale);
    void ResetScale();

    void ValidatePos(int updatedPos);
    void StopGame();
    void OnPlayerLeft();

private:
    // What moving with this roll would do, by the rules, from the table as it stands.
    rules::MoveResult PlanMove(DiceNumber diceNumber) const;
    platform::Routine MoveForward(rules::MovePath path);
    platform::Routine CaptureAnimation(std::vector<TokenScript*> capturedTokens);
    platform::Routine WalkBackToYard();
    platform::Routine HomeAnimation();
    platform::Routine SafeAnimation();
    void StartJumpEffect();
    void StopJumpEffect();
    void RestorePicture();
    void SetMoving(bool isMoving);
    void SetReturning(bool isReturning);
    void RefreshTappable();
    static std::vector<TokenScript*> CapturedTokens(const rules::MoveOutcome& outcome);
    // Glides to, or stands at once on, a point of the board's frame.
    void GoTo(platform::Vec2 boardPoint, double seconds);
    void PlaceAt(platform::Vec2 boardPoint);
    // One scale change at a time: a newer one replaces the one still running.
    void ScaleToken(double scale, double seconds, bool isOutBack);
    const WayPoint* PathPoint(int pathIndex) const;

    platform::Node* tokenSprite = nullptr;
    platform::Image* tokenImage = nullptr;
    platform::Collider* tapArea_ = nullptr;
    platform::Node* activeTokenEffectSprite = nullptr;
    platform::TweenId tokenActiveJumpEffectAnimator = 0;
    platform::TweenId highlightPulse_ = 0;
    platform::Vec2 animatorInitialPos;
    platform::Vec2 animatorInitialScale{1, 1};
    bool canMoveThisToken = false;
    int currentPos = 0;
    platform::Vec2 initialPos;  // in the board's frame
    PlayerScript* parentPlayerScript = nullptr;
    int tokenId = 0;
    bool isMovingToken = false;
    bool isMovingTokenToHome = false;
    bool isCelebratingCapture_ = false;
    int layerAfterCapture_ = 0;
    platform::TweenId moveTween_ = 0;
    platform::TweenId scaleTween_ = 0;
    // The move under way, as the rules worked it out when it began.
    std::optional<rules::MoveOutcome> plannedMove_;
};
