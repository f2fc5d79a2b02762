/*
 * Plays an element's entrance or exit by its direction: HIDE switches it on or off at once, SCALE
 * grows or shrinks it, and the other directions slide it by Offset(). An entrance takes the
 * element's current position or scale as its target, so the element must be at rest in its place
 * when Animate(true) is called. An exit leaves it displaced or at zero scale.
 */
#include "screens/AnimatableObject.h"

#include "core/GameConstant.h"
#include "platform/Node.h"
#include "platform/Tweens.h"

void AnimatableObject::Start() {
    if (playOnShow_) Animate(true);
}

void AnimatableObject::Animate(bool isShowStartAnimation) {
    if (isShowStartAnimation) {
        ShowComeAnimation();
        return;
    }
    ShowOutAnimation();
}

// Where the element is off its place, in its own direction: LEFT lies to the left, TOP above, and so on.
platform::Vec2 AnimatableObject::Offset() const {
    switch (animationDirection) {
        case AnimationDirection::LEFT: return {-ANIMATION_DISTANCE, 0};
        case AnimationDirection::RIGHT: return {ANIMATION_DISTANCE, 0};
        case AnimationDirection::TOP: return {0, ANIMATION_DISTANCE};
        case AnimationDirection::BOTTOM: return {0, -ANIMATION_DISTANCE};
        // These two do not slide; both animation methods return before they would ask for an
        // offset.
        case AnimationDirection::HIDE:
        case AnimationDirection::SCALE: break;
    }
    return {0, 0};
}

void AnimatableObject::ShowComeAnimation() {
    platform::Node& element = GetNode();
    if (animationDirection == AnimationDirection::HIDE) {
        element.SetActive(true);
        return;
    }
    if (animationDirection == AnimationDirection::SCALE) {
        // Read before it is zeroed, because this is the size the tween has to grow back to.
        platform::Vec2 scale = element.Rect().scale;
        element.Rect().scale = {0, 0};
        platform::ScaleTo(element, scale, GameConstant::OUT_ANIMATION_TIME).SetEase(OUT_ANIMATION_TYPE);
        return;
    }
    platform::Vec2 place = element.Rect().position;
    // With LEFT and a place at x = 200, the element jumps to x = -800 and slides back to 200.
    element.Rect().position = place + Offset();
    platform::MoveTo(element, place, GameConstant::OUT_ANIMATION_TIME).SetEase(OUT_ANIMATION_TYPE, SlideOvershoot);
}

void AnimatableObject::ShowOutAnimation() {
    platform::Node& element = GetNode();
    if (animationDirection == AnimationDirection::HIDE) {
        element.SetActive(false);
        return;
    }
    if (animationDirection == AnimationDirection::SCALE) {
        platform::ScaleTo(element, {0, 0}, GameConstant::IN_ANIMATION_TIME).SetEase(IN_ANIMATION_TYPE);
        return;
    }
    platform::Vec2 away = element.Rect().position + Offset();
    platform::MoveTo(element, away, GameConstant::IN_ANIMATION_TIME).SetEase(IN_ANIMATION_TYPE, SlideOvershoot);
}
