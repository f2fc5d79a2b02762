#pragma once

#include "platform/Geometry.h"
#include "platform/Tween.h"

namespace platform {

class Node;

// The animations the game plays on nodes. Each returns the tween, to set its curve, delay or completion;
// each belongs to the node it moves and dies with it. The node must be part of a running scene.
Tween& MoveTo(Node& node, Vec2 localPosition, double seconds);
Tween& ScaleTo(Node& node, Vec2 scale, double seconds);
Tween& RotateTo(Node& node, double degrees, double seconds);
// Turns the node about its vertical axis by the given degrees (a coin-flip spin, seen flat as a squash).
Tween& SpinBy(Node& node, double degrees, double seconds);
// Fades the node's Image and Text to the given alpha.
Tween& FadeTo(Node& node, double alpha, double seconds);
Tween& FillTo(Node& node, double amount, double seconds);
// Swings the scale out by `punch` and back, `vibrato` times, each swing back reaching `elasticity` of the
// swing out, ending exactly where it started.
Tween& PunchScale(Node& node, Vec2 punch, double seconds, int vibrato, double elasticity);
// Jolts the node's position about where it is, `vibrato` jolts per second of up to `strength` design
// pixels, each turned by up to `randomness` degrees from the opposite of the last, fading when asked.
Tween& Shake(Node& node, double seconds, double strength, int vibrato, double randomness, bool fadeOut);

}  // namespace platform
