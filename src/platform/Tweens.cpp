/*
 * Turns each node animation into a begin function that reads the start value and an apply function
 * that writes the new one, and gives the pair to the engine's TweenRunner under the node's id.
 * Animations towards a fixed value share TweenValue; the punch and the shake build their own
 * pairs, since they swing about the start and return to it. The closures hold the node through a
 * NodeRef and do nothing when it yields none.
 */
#include "platform/Tweens.h"

#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Node.h"
#include "platform/Text.h"

#include <cmath>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr double Pi = 3.14159265358979323846;

TweenRunner& RunnerOf(Node& node) { return node.GetEngine()->Tweens(); }

// A tween from wherever the value is when it begins to a fixed end value.
template <typename Value, typename Get, typename Set>
Tween& TweenValue(Node& node, Value to, double seconds, Get get, Set set) {
    // Begin writes this value and apply reads it. They are separate closures, so it lives on the
    // heap, shared by both.
    auto from = std::make_shared<Value>();
    NodeRef target(node);
    return RunnerOf(node).Add(
        node.Id(), seconds,
        [target, from, get] {
            if (Node* n = target.Get()) *from = get(*n);
        },
        [target, from, to, set](double eased, double linear) {
            // At full progress the end value itself is set, so neither rounding nor the easing
            // curve can leave the node slightly off.
            Node* n = target.Get();
            if (!n) return;
            set(*n, linear >= 1.0 ? to : *from + (to - *from) * eased);
        });
}

}  // namespace

Tween& MoveTo(Node& node, Vec2 localPosition, double seconds) {
    return TweenValue(
        node, localPosition, seconds, [](Node& n) { return n.Rect().position; },
        [](Node& n, Vec2 v) { n.Rect().position = v; });
}

Tween& ScaleTo(Node& node, Vec2 scale, double seconds) {
    return TweenValue(
        node, scale, seconds, [](Node& n) { return n.Rect().scale; }, [](Node& n, Vec2 v) { n.Rect().scale = v; });
}

// The angle runs straight from start to end, not by the shorter way round: from 350 to 10 degrees
// it turns back through 340.
Tween& RotateTo(Node& node, double degrees, double seconds) {
    return TweenValue(
        node, degrees, seconds, [](Node& n) { return n.Rect().rotation; },
        [](Node& n, double v) { n.Rect().rotation = v; });
}

Tween& SpinBy(Node& node, double degrees, double seconds) {
    return TweenValue(
        node, degrees, seconds, [](Node&) { return 0.0; },
        [](Node& n, double angle) { n.FlipFactor() = std::cos(angle * Pi / 180.0); });
}

Tween& FadeTo(Node& node, double alpha, double seconds) {
    // A node with both an Image and a Text starts from the Image's alpha, and both then follow the
    // same values.
    auto currentAlpha = [](Node& n) {
        if (auto* image = n.GetComponent<Image>()) return image->Alpha();
        if (auto* text = n.GetComponent<Text>()) return text->GetColor().a;
        return 1.0;
    };
    return TweenValue(node, alpha, seconds, currentAlpha, [](Node& n, double a) {
        if (auto* image = n.GetComponent<Image>()) image->SetAlpha(a);
        if (auto* text = n.GetComponent<Text>()) text->SetAlpha(a);
    });
}

Tween& FillTo(Node& node, double amount, double seconds) {
    return TweenValue(
        node, amount, seconds,
        [](Node& n) {
            auto* image = n.GetComponent<Image>();
            return image ? image->FillAmount() : 1.0;
        },
        [](Node& n, double v) {
            if (auto* image = n.GetComponent<Image>()) image->SetFillAmount(v);
        });
}

Tween& PunchScale(Node& node, Vec2 punch, double seconds, int vibrato, double elasticity) {
    auto start = std::make_shared<Vec2>();
    NodeRef target(node);
    int swings = std::max(1, vibrato);
    Tween& tween = RunnerOf(node).Add(
        node.Id(), seconds,
        [target, start] {
            if (Node* n = target.Get()) *start = n->Rect().scale;
        },
        [target, start, punch, swings, elasticity](double, double t) {
            Node* n = target.Get();
            if (!n) return;
            // Each swing is half a sine wave, alternately outwards and back, shrinking to nothing
            // at t = 1. With two swings and elasticity 0.5, the scale is off by 0.75 of the punch
            // at t = 0.25 and by -0.125 of it at t = 0.75.
            double wave = std::sin(swings * Pi * t);
            if (wave < 0) wave *= elasticity;
            n->Rect().scale = *start + punch * (wave * (1.0 - t));
        });
    // The motion reads only the raw progress, so another ease set by the caller would not change
    // it.
    return tween.SetEase(Ease::Linear);
}

Tween& Shake(Node& node, double seconds, double strength, int vibrato, double randomness, bool fadeOut) {
    Random& random = node.GetEngine()->GetRandom();
    // A vibrato of 10 over 0.5 seconds gives 5 jolts. The whole path is drawn now, while the
    // position it is added to is read when the tween begins.
    int jolts = std::max(2, static_cast<int>(std::round(vibrato * seconds)));
    auto offsets = std::make_shared<std::vector<Vec2>>(1, Vec2{0, 0});
    double angle = random.Range(0.0, 360.0);
    for (int i = 0; i < jolts; ++i) {
        double fade = fadeOut ? 1.0 - static_cast<double>(i) / jolts : 1.0;
        double length = strength * fade;
        offsets->push_back({std::cos(angle * Pi / 180.0) * length, std::sin(angle * Pi / 180.0) * length});
        angle += 180.0 + random.Range(-randomness, randomness);
    }
    // A zero offset at each end makes the node leave from its start position and return to it.
    offsets->push_back({0, 0});
    auto start = std::make_shared<Vec2>();
    NodeRef target(node);
    Tween& tween = RunnerOf(node).Add(
        node.Id(), seconds,
        [target, start] {
            if (Node* n = target.Get()) *start = n->Rect().position;
        },
        [target, start, offsets](double, double t) {
            Node* n = target.Get();
            if (!n) return;
            double along = t * (offsets->size() - 1);
            // With 5 jolts there are 7 points and 6 stretches: t = 0.25 gives 1.5, halfway from
            // point 1 to point 2. At t = 1 the cap keeps index + 1 inside the list.
            std::size_t index = std::min(static_cast<std::size_t>(along), offsets->size() - 2);
            Vec2 offset = Lerp((*offsets)[index], (*offsets)[index + 1], along - index);
            n->Rect().position = *start + offset;
        });
    return tween.SetEase(Ease::Linear);
}

}  // namespace platform
