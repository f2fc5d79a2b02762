#pragma once

#include "platform/Component.h"
#include "platform/Easing.h"
#include "platform/Geometry.h"
#include "screens/ScreenEnums.h"

// A slide or scale of one element as it arrives (Animate(true)) or leaves (Animate(false)). Sliding
// elements start or end 1000 units off their place; arrivals take 0.5 s on OUT_ANIMATION_TYPE, departures
// 0.4 s on IN_ANIMATION_TYPE. A template binds it to its element's appearance with "playOnShow".
class AnimatableObject : public platform::Component {
public:
    static constexpr double ANIMATION_DISTANCE = 1000.0;
    static constexpr double SlideOvershoot = 0.8;

    AnimatableObject(AnimationDirection animationDirection, platform::Ease inAnimationType,
                     platform::Ease outAnimationType, bool playOnShow)
        : animationDirection(animationDirection),
          IN_ANIMATION_TYPE(inAnimationType),
          OUT_ANIMATION_TYPE(outAnimationType),
          playOnShow_(playOnShow) {}

    void Start() override;
    void Animate(bool isShowStartAnimation);

private:
    void ShowComeAnimation();
    void ShowOutAnimation();
    platform::Vec2 Offset() const;

    AnimationDirection animationDirection;
    platform::Ease IN_ANIMATION_TYPE;
    platform::Ease OUT_ANIMATION_TYPE;
    bool playOnShow_;
};
