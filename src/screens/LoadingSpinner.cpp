/*
 * Resets the rotation, then starts an endless linear tween through -360 degrees.
 */
#include "screens/LoadingSpinner.h"

#include "platform/Node.h"
#include "platform/Tweens.h"

void LoadingSpinner::Start() {
    GetNode().Rect().rotation = 0;
    platform::RotateTo(GetNode(), -360, secondsPerTurn_).SetEase(platform::Ease::Linear).SetLoops(-1, false);
}
