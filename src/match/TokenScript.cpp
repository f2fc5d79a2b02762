/*
 * Carries one token through a move: the offer, the walk, the landing, a capture and the way back
 * to the yard. The rules work out the whole move before the first step; plannedMove_ holds the
 * result until the walk ends and OnStopMoving reports it to the seat, which continues the turn. A
 * currentPos of 0 is the yard, and position n stands on path point n - 1. The flags for walking
 * and returning decide whether taps are taken and cut short the routines that test them. Movement
 * and stack scale act on the token's own node, jumps and celebrations on its picture.
 */
#include "match/TokenScript.h"

#include "core/GameConstant.h"
#include "match/AIManager.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "match/WorldPlacement.h"
#include "online/SocketController.h"
#include "platform/Awaiters.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Tweens.h"
#include "rules/Board.h"
#include "rules/MoveRules.h"
#include "screens/SoundManager.h"

#include <cmath>

namespace {

// The status a move of the user's is sent with.
constexpr const char* ActiveTokenStatus = "active";
// A step squashes for 0.06 s and releases for 0.14 s, so a walk takes about 0.2 s a square, plus a
// frame.
constexpr double StepSquashScale = 0.9;
constexpr double StepSquashSeconds = 0.06;
constexpr double StepReleaseSeconds = 0.14;
constexpr double StopSettleSeconds = 0.1;
constexpr double WalkBackPointSeconds = 0.03;
constexpr int CaptureLayer = 1000;
constexpr double CaptureRiseSeconds = 1.0;
constexpr double CaptureHoldSeconds = 1.0;
constexpr double CaptureReturnSeconds = 0.1;
// Slightly longer than the punch of 1.0 s, so the picture is put back only after the punch has run
// out.
constexpr double CaptureSettleSeconds = 1.1;
constexpr double CaptureRiseScale = 1.4;
// Half a scene unit, the board being about ten of them wide.
constexpr double CaptureRiseHeight = 50.0;
constexpr double SpinDegrees = 1080.0;
constexpr double PunchShare = 0.4;
constexpr double PunchSeconds = 1.0;
constexpr int PunchVibrato = 10;
constexpr double PunchElasticity = 0.2;
constexpr double HomeGrowScale = 1.3;
constexpr double HomeGrowSeconds = 0.5;
constexpr double JumpHeight = 14.0;
constexpr double JumpSeconds = 0.32;
constexpr double HighlightPulseScale = 1.18;
// Closer than this to where it is asked to go, a token is already there.
constexpr double SettledDistance = 0.01;
constexpr double SettledScale = 1e-4;
// The flag of OnTurnCompleted for a move the rules refuse.
constexpr bool IsTokenNotAvailableToMove = true;
// Where a token goes when its participant has left: far outside the board.
constexpr platform::Vec2 OutOfPlay{100000.0, 100000.0};

struct Shake {
    double seconds;
    double strength;
    int vibrato;
    double randomness;
};
constexpr Shake CaptureShake{0.5, 0.1, 10, 50};
constexpr Shake HomeShake{1.0, 0.1, 10, 50};

void ShakeBoard(const Shake& shake) {
    if (InGameManager::instance)
        InGameManager::instance->ShakeCamera(shake.seconds, shake.strength, shake.vibrato, shake.randomness, true);
}

}  // namespace

void TokenScript::Init(PlayerScript& tokenGroupScript, platform::PictureRef sprite, int tokenIdToAssign,
                       int /*tokenColor*/) {
    tokenId = tokenIdToAssign;
    parentPlayerScript = &tokenGroupScript;
    tokenSprite = GetNode().Find("Token");
    tokenImage = tokenSprite ? tokenSprite->GetComponent<platform::Image>() : nullptr;
    activeTokenEffectSprite = tokenSprite ? tokenSprite->Find("ActiveTokenEffect") : nullptr;
    // The rest pose has to be recorded before ToggleMovableToken(false) below, which already
    // writes it back through RestorePicture.
    if (tokenSprite) {
        animatorInitialPos = tokenSprite->Rect().position;
        animatorInitialScale = tokenSprite->Rect().scale;
    }
    if (tokenImage) tokenImage->SetPicture(std::move(sprite));
    tapArea_ = tokenSprite ? tokenSprite->GetComponent<platform::Collider>() : nullptr;
    // The yard place is kept in the board frame's coordinates when there is a frame, the same
    // space GoTo and PlaceAt convert from.
    const platform::Node* frame = InGameManager::instance ? InGameManager::instance->BoardFrame() : nullptr;
    initialPos = frame ? PositionInFrame(GetNode(), *frame) : GetNode().WorldPosition();
    SetLayer(GameConstant::TOKEN_DEFAULT_LAYER_INDEX);
    ToggleMovableToken(false);
}

// Also sets the highlight to match the answer, so a token that was offered before and is now
// refused stops jumping.
bool TokenScript::CheckMovableToken(DiceNumber diceNumber) {
    bool isMovable = PlanMove(diceNumber).IsOk();
    ToggleMovableToken(isMovable);
    return isMovable;
}

rules::MoveResult TokenScript::PlanMove(DiceNumber diceNumber) const {
    rules::MoveResult refused;
    refused.error = rules::MoveError::InvalidSeat;
    if (!parentPlayerScript || !InGameManager::instance) return refused;
    // The rules get the face's number plus one: a ToNumber of 0 reaches them as a roll of 1.
    return rules::MoveRules::PlanMove(InGameManager::instance->TableSnapshot(),
                                      {parentPlayerScript->SeatIndex(), tokenId}, ToNumber(diceNumber) + 1);
}

// An offered token also grows back to full size, as the stack layout may have shrunk it. When the
// offer ends, the jump is killed before the picture is put back; a running jump would move it away
// again.
void TokenScript::ToggleMovableToken(bool isShow) {
    canMoveThisToken = isShow;
    if (activeTokenEffectSprite) activeTokenEffectSprite->SetActive(isShow);
    if (isShow) {
        StartJumpEffect();
        ResetScale();
        return;
    }
    StopJumpEffect();
    RestorePicture();
}

// A tween id of 0 means that no jump is running. The check on it keeps a repeated offer from
// starting a second endless jump on the same picture.
void TokenScript::StartJumpEffect() {
    if (!tokenSprite || tokenActiveJumpEffectAnimator) return;
    tokenActiveJumpEffectAnimator =
        platform::MoveTo(*tokenSprite, animatorInitialPos + platform::Vec2{0, JumpHeight}, JumpSeconds)
            .SetEase(platform::Ease::OutQuad)
            .SetLoops(-1, true)
            .Id();
    if (!activeTokenEffectSprite) return;
    activeTokenEffectSprite->Rect().scale = {1, 1};
    highlightPulse_ =
        platform::ScaleTo(*activeTokenEffectSprite, {HighlightPulseScale, HighlightPulseScale}, JumpSeconds)
            .SetEase(platform::Ease::InOutSine)
            .SetLoops(-1, true)
            .Id();
}

void TokenScript::StopJumpEffect() {
    platform::TweenRunner& tweens = GetNode().GetEngine()->Tweens();
    if (tokenActiveJumpEffectAnimator) tweens.Kill(tokenActiveJumpEffectAnimator);
    if (highlightPulse_) tweens.Kill(highlightPulse_);
    tokenActiveJumpEffectAnimator = highlightPulse_ = 0;
    if (activeTokenEffectSprite) activeTokenEffectSprite->Rect().scale = {1, 1};
}

void TokenScript::SetMoving(bool isMoving) {
    isMovingToken = isMoving;
    RefreshTappable();
}

void TokenScript::SetReturning(bool isReturning) {
    isMovingTokenToHome = isReturning;
    RefreshTappable();
}

// Only a token standing still takes taps: one passing over a square, or one on its way back to the yard,
// would take the taps meant for the token standing there.
void TokenScript::RefreshTappable() {
    if (tapArea_) tapArea_->SetEnabled(!isMovingToken && !isMovingTokenToHome);
}

void TokenScript::RestorePicture() {
    if (!tokenSprite) return;
    tokenSprite->Rect().position = animatorInitialPos;
    tokenSprite->Rect().scale = animatorInitialScale;
    tokenSprite->FlipFactor() = 1;
}

// A tap counts only on an offered token of the user's own seat, while a move made by the program
// skips both checks.
void TokenScript::OnClickOnToken(bool isMoveThroughScript) {
    if (!parentPlayerScript) return;
    if (!((canMoveThisToken && parentPlayerScript->IsMe()) || isMoveThroughScript)) return;
    StartMoving();
    parentPlayerScript->ToggleMovableToken(false, DiceNumber::ONE);
    bool isOnline = InGameManager::instance && !InGameManager::instance->IsOffline();
    // Only the user's own moves are sent; an opponent's move played here from the server is not
    // sent back.
    if (isOnline && parentPlayerScript->IsMe() && SocketController::instance)
        SocketController::instance->SendTokenMoveEvent(ActiveTokenStatus, tokenId);
}

void TokenScript::StartMoving() {
    if (isMovingToken || !parentPlayerScript) return;
    // The rules work the whole move out now, as the server does when it takes the move: the steps, and what
    // the landing does. The walk only shows it.
    rules::MoveResult planned = PlanMove(parentPlayerScript->GetDiceResult());
    if (!planned.IsOk()) {
        platform::LogError("token " + std::to_string(tokenId) + " of seat " +
                           std::to_string(parentPlayerScript->SeatIndex()) +
                           " cannot move: " + std::string(rules::DescribeMoveError(planned.error)));
        // The turn still has to be completed for a refused move, since no walk will start that
        // could do it on landing.
        parentPlayerScript->OnTurnCompleted(false, false, IsTokenNotAvailableToMove);
        return;
    }
    AIManager* opponent = AIManager::instance;
    // Only choices the user makes are learned from, not those the computer makes on the user's
    // seat. This happens before the walk, while the token still stands where the choice was made.
    if (opponent && parentPlayerScript->IsMe() && !parentPlayerScript->IsPlayedByComputer()) {
        opponent->LearnPlayerAction(opponent->GetTokenStats(*parentPlayerScript, parentPlayerScript->GetDiceResult()),
                                    *this);
    }
    // The outcome is stored before the routine starts, because OnStopMoving needs it on landing.
    // The routine gets its own copy of the path, so resetting plannedMove_ cannot pull the steps
    // away from under it.
    plannedMove_ = std::move(planned.outcome);
    GetNode().StartRoutine(MoveForward(plannedMove_->path));
}

// Callers pass a position minus one, so a token in the yard asks for index -1 and gets null, as
// does an index past the path's end.
const WayPoint* TokenScript::PathPoint(int pathIndex) const {
    const std::vector<WayPoint>& path = parentPlayerScript->GetWayPoint();
    if (pathIndex < 0 || pathIndex >= static_cast<int>(path.size())) return nullptr;
    return &path[static_cast<std::size_t>(pathIndex)];
}

// Walks the path one square at a time, with a short squash on each. A path of 3 and 4 goes to path
// points 2 and 3. The position changes only once a step is over, so until then other code reads
// the square the token is leaving.
platform::Routine TokenScript::MoveForward(rules::MovePath path) {
    SetMoving(true);
    for (int position : path) {
        co_await platform::WaitFrame();
        // If the moving flag is cleared during the walk, the remaining squares are skipped and no
        // landing is reported.
        if (!isMovingToken) continue;
        SoundManager::Play(Sounds::TokenMove);
        if (const WayPoint* next = PathPoint(position - 1)) GoTo(next->pos, GameConstant::TOKEN_FORWARD_SPEED);
        ScaleToken(StepSquashScale, StepSquashSeconds, false);
        co_await platform::Wait(StepSquashSeconds);
        ScaleToken(1, StepReleaseSeconds, false);
        co_await platform::Wait(StepReleaseSeconds);
        currentPos = position;
    }
    if (!isMovingToken) {
        co_await platform::WaitFrame();
        SetMoving(false);
        co_return;
    }
    if (const WayPoint* standing = PathPoint(currentPos - 1)) SetLayer(standing->layer);
    co_await platform::Wait(StopSettleSeconds);
    // The landing is handled while the token still counts as moving, so it takes no taps until
    // OnStopMoving has returned.
    OnStopMoving();
    SetMoving(false);
}

// Ends the move in one of three ways: the token passes, it captures, or it simply stands. Each
// calls OnTurnCompleted once, and the celebrations play on without the turn call waiting for them.
void TokenScript::OnStopMoving() {
    if (!plannedMove_) {
        platform::LogError("token " + std::to_string(tokenId) + " stopped without a move under way");
        return;
    }
    // The plan is taken out and cleared before anything else, so that one landing cannot be
    // counted twice and the calls below find no move under way.
    const rules::MoveOutcome outcome = std::move(*plannedMove_);
    plannedMove_.reset();
    const bool isTokenPass = outcome.isTokenPass;
    if (isTokenPass) {
        parentPlayerScript->OnTurnCompleted(false, isTokenPass, false);
        SoundManager::Play(Sounds::TokenPass);
        if (InGameManager::instance) InGameManager::instance->ShowTokenAnimation();
        GetNode().StartRoutine(HomeAnimation());
        return;
    }
    const bool isKilledAnyToken = outcome.IsKilledAnyToken();
    if (isKilledAnyToken) {
        parentPlayerScript->OnTurnCompleted(isKilledAnyToken, false, false);
        GetNode().StartRoutine(CaptureAnimation(CapturedTokens(outcome)));
        return;
    }
    // The lane squares are safe too, but only a track square shows it.
    if (outcome.isSafeLanding && rules::Board::IsOnTrack(outcome.toPos)) {
        SoundManager::Play(Sounds::TokenSafeArea);
        GetNode().StartRoutine(SafeAnimation());
    }
    parentPlayerScript->OnTurnCompleted(false, false, false);
}

std::vector<TokenScript*> TokenScript::CapturedTokens(const rules::MoveOutcome& outcome) {
    std::vector<TokenScript*> captured;
    if (!InGameManager::instance) return captured;
    for (const rules::CapturedToken& victim : outcome.captured) {
        // A victim the manager has no token for is left out, so the animation can use each pointer
        // without a check.
        if (TokenScript* token = InGameManager::instance->GetToken(victim.token)) captured.push_back(token);
    }
    return captured;
}

// Lifts and spins the capturing token, drops it back, and only then sends the victims home, about
// 1.1 s after the landing. The victims are marked as returning from the start, so they take no
// taps and SetPos leaves them where they were caught.
platform::Routine TokenScript::CaptureAnimation(std::vector<TokenScript*> capturedTokens) {
    for (TokenScript* token : capturedTokens) token->SetReturning(true);
    layerAfterCapture_ = Getlayer();
    SetLayer(CaptureLayer);
    // Set after the raised layer is applied; once it is set, SetLayer only stores what it is
    // given.
    isCelebratingCapture_ = true;
    platform::Vec2 position = tokenSprite ? tokenSprite->Rect().position : platform::Vec2{};
    platform::Vec2 scale = tokenSprite ? tokenSprite->Rect().scale : platform::Vec2{1, 1};
    if (tokenSprite) {
        platform::MoveTo(*tokenSprite, position + platform::Vec2{0, CaptureRiseHeight}, CaptureRiseSeconds);
        platform::ScaleTo(*tokenSprite, scale * CaptureRiseScale, CaptureRiseSeconds);
        platform::SpinBy(*tokenSprite, SpinDegrees, CaptureRiseSeconds);
    }
    co_await platform::WaitFrame();
    // The rise and the hold both last 1.0 s and run together, so the drop begins as the rise ends.
    co_await platform::Wait(CaptureHoldSeconds);
    if (tokenSprite) {
        platform::MoveTo(*tokenSprite, position, CaptureReturnSeconds);
        platform::ScaleTo(*tokenSprite, scale, CaptureReturnSeconds);
    }
    co_await platform::Wait(CaptureReturnSeconds);
    if (tokenSprite)
        platform::PunchScale(*tokenSprite, scale * PunchShare, PunchSeconds, PunchVibrato, PunchElasticity);
    ShakeBoard(CaptureShake);
    for (TokenScript* token : capturedTokens) {
        // The mark has to be taken off first, since OnGotKilled does nothing for a token that is
        // already returning.
        token->SetReturning(false);
        token->OnGotKilled();
    }
    // Cleared before SetLayer, which would otherwise store the layer again and leave the token on
    // top.
    isCelebratingCapture_ = false;
    SetLayer(layerAfterCapture_);
    co_await platform::Wait(CaptureSettleSeconds);
    RestorePicture();
    ScaleToken(1, 0, false);
}

void TokenScript::OnGotKilled() {
    if (isMovingTokenToHome) return;
    SetReturning(true);
    GetNode().StartRoutine(WalkBackToYard());
}

// Runs back over the path, then glides to the yard. From position 5 it visits path points 4 down
// to 0, 0.03 s apart, which takes 0.15 s; each GoTo replaces the one before, so the steps blend
// into one quick run.
platform::Routine TokenScript::WalkBackToYard() {
    SoundManager::Play(Sounds::TokenKill);
    for (int point = currentPos - 1; point >= 0; --point) {
        if (!isMovingTokenToHome) continue;
        currentPos = point;
        if (const WayPoint* back = PathPoint(point)) GoTo(back->pos, GameConstant::TOKEN_BACKWARD_SPEED);
        co_await platform::Wait(WalkBackPointSeconds);
    }
    if (!isMovingTokenToHome) {
        co_await platform::WaitFrame();
        SetReturning(false);
        co_return;
    }
    SetLayer(GameConstant::TOKEN_DEFAULT_LAYER_INDEX);
    currentPos = 0;
    // The yard is not on the path, so this last stretch uses the place recorded by Init.
    GoTo(initialPos, GameConstant::TOKEN_BACKWARD_SPEED);
    co_await platform::Wait(GameConstant::TOKEN_BACKWARD_SPEED);
    ResetScale();
    // Cleared before the squares are laid out again, so that the layout meets this token at rest
    // in the yard.
    SetReturning(false);
    // The tokens left on the square where this one was caught close up again.
    if (InGameManager::instance) InGameManager::instance->ValidateTokensOnSamePos();
}

// Grows for 0.5 s and shrinks for 0.5 s, while a single spin of three full turns lasts across both
// halves.
platform::Routine TokenScript::HomeAnimation() {
    ShakeBoard(HomeShake);
    if (tokenSprite) {
        platform::Vec2 scale = tokenSprite->Rect().scale;
        platform::ScaleTo(*tokenSprite, scale * HomeGrowScale, HomeGrowSeconds);
        platform::SpinBy(*tokenSprite, SpinDegrees, 2 * HomeGrowSeconds);
        co_await platform::Wait(HomeGrowSeconds);
        platform::ScaleTo(*tokenSprite, scale, HomeGrowSeconds);
        co_await platform::Wait(HomeGrowSeconds);
    }
    RestorePicture();
}

platform::Routine TokenScript::SafeAnimation() {
    if (tokenSprite)
        platform::PunchScale(*tokenSprite, tokenSprite->Rect().scale * PunchShare, PunchSeconds, PunchVibrato,
                             PunchElasticity);
    co_await platform::WaitFrame();
    // Waits out the whole punch, as putting the picture back earlier would cut across it.
    co_await platform::Wait(PunchSeconds);
    RestorePicture();
}

// Turns the position on the seat's own path into the one shared by all seats, so tokens of
// different seats can be compared. A token without a seat has none.
int TokenScript::GetGlobalPos() const {
    if (!parentPlayerScript) return rules::Board::NO_POSITION;
    return rules::Board::GlobalPosition(parentPlayerScript->SeatIndex(), currentPos);
}

// A negative argument asks about the square the token stands on.
bool TokenScript::IsOnStopPoint(int pos) const { return rules::Board::IsSafePosition(pos < 0 ? currentPos : pos); }

void TokenScript::SetLayer(int layerIndex) {
    // The celebrating pawn stays above every other; a layer given meanwhile (the stack layout) waits.
    if (isCelebratingCapture_) {
        layerAfterCapture_ = layerIndex;
        return;
    }
    if (tokenSprite) tokenSprite->SetOrder(layerIndex);
    // The highlight is drawn one layer below its token, so it never covers the picture.
    if (activeTokenEffectSprite) activeTokenEffectSprite->SetOrder(layerIndex - 1);
}

int TokenScript::Getlayer() const { return tokenSprite ? tokenSprite->Order().value_or(0) : 0; }

// Used to shift a token within its square; one on its way to the yard ignores it, or the shift
// would replace its walk.
void TokenScript::SetPos(platform::Vec2 boardPoint) {
    if (isMovingTokenToHome) return;
    GoTo(boardPoint, GameConstant::TOKEN_FORWARD_SPEED);
}

void TokenScript::SetScale(float scale) { ScaleToken(scale, GameConstant::TOKEN_SCALE_SPEED, true); }

// Scales the whole token, not the picture. The earlier tween is killed even when the scale already
// fits, as it might be heading for another size. A time of zero or less sets the scale at once.
void TokenScript::ScaleToken(double scale, double seconds, bool isOutBack) {
    platform::TweenRunner& tweens = GetNode().GetEngine()->Tweens();
    if (scaleTween_) tweens.Kill(scaleTween_);
    scaleTween_ = 0;
    // Asked again for the scale it has, the token has nothing to animate.
    if (std::abs(GetNode().Rect().scale.x - scale) < SettledScale &&
        std::abs(GetNode().Rect().scale.y - scale) < SettledScale) {
        GetNode().Rect().scale = {scale, scale};
        return;
    }
    if (seconds <= 0) {
        GetNode().Rect().scale = {scale, scale};
        return;
    }
    platform::Tween& tween = platform::ScaleTo(GetNode(), {scale, scale}, seconds);
    if (isOutBack) tween.SetEase(platform::Ease::OutBack);
    scaleTween_ = tween.Id();
}

void TokenScript::ResetScale() { SetScale(1.0f); }

// Glides to a board point, given in the frame's coordinates and converted to the node's own. The
// earlier glide is killed first, so two never pull at the node together. Within 0.01 of the goal
// the token is set on it without a tween.
void TokenScript::GoTo(platform::Vec2 boardPoint, double seconds) {
    const platform::Node* frame = InGameManager::instance ? InGameManager::instance->BoardFrame() : nullptr;
    platform::Vec2 local =
        frame ? LocalPositionFor(GetNode(), *frame, boardPoint) : LocalPositionAt(GetNode(), boardPoint);
    platform::TweenRunner& tweens = GetNode().GetEngine()->Tweens();
    if (moveTween_) tweens.Kill(moveTween_);
    moveTween_ = 0;
    if (platform::Distance(GetNode().Rect().position, local) < SettledDistance) {
        GetNode().Rect().position = local;
        return;
    }
    moveTween_ = platform::MoveTo(GetNode(), local, seconds).Id();
}

void TokenScript::PlaceAt(platform::Vec2 boardPoint) {
    const platform::Node* frame = InGameManager::instance ? InGameManager::instance->BoardFrame() : nullptr;
    // A glide still under way would overwrite the new place on its next update, so it is killed
    // first.
    if (moveTween_) GetNode().GetEngine()->Tweens().Kill(moveTween_);
    moveTween_ = 0;
    GetNode().Rect().position =
        frame ? LocalPositionFor(GetNode(), *frame, boardPoint) : LocalPositionAt(GetNode(), boardPoint);
}

// Puts the token on a given position without steps, landing or turn call. A moving token is left
// alone, as its walk will set the position itself. Position 3 places it on path point 2; zero or
// less returns it to the yard at full size.
void TokenScript::ValidatePos(int updatedPos) {
    if (IsTokenMoving() || updatedPos == currentPos) return;
    currentPos = updatedPos;
    if (updatedPos <= 0) {
        currentPos = 0;
        PlaceAt(initialPos);
        ResetScale();
        return;
    }
    if (const WayPoint* point = PathPoint(updatedPos - 1)) {
        PlaceAt(point->pos);
        SetLayer(point->layer);
    }
}

void TokenScript::StopGame() {
    // Its steps, its landing and its celebrations end here: each of them would play on in the next match.
    GetNode().StopAllRoutines();
    // The stopped routines can no longer clear their own state, so the plan and both flags are
    // reset here; otherwise the token would refuse taps and new moves.
    plannedMove_.reset();
    SetMoving(false);
    SetReturning(false);
    // A capture cut short leaves the token on its raised layer, so the stored one is given back,
    // with the flag cleared first.
    if (isCelebratingCapture_) {
        isCelebratingCapture_ = false;
        SetLayer(layerAfterCapture_);
    }
    RestorePicture();
}

void TokenScript::OnPlayerLeft() {
    PlaceAt(OutOfPlay);
    // The position reads as the yard, although the token itself now stands far off the board.
    currentPos = 0;
}
