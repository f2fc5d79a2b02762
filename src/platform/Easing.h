#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace platform {

// The published (Penner) easing curves, named as templates and tween calls name them.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The usual overshoot of the Back curves: InBack dips 10% below its start, OutBack rises 10% above its end.
inline constexpr double kDefaultBackOvershoot = 1.70158;

// The eased progress at `t`, which is clamped to [0, 1] (NaN reads as 0). Every curve gives 0 at t = 0 and
// 1 at t = 1; Back and Elastic curves leave [0, 1] in between. `overshoot` shapes the Back curves only.
double EvaluateEase(Ease ease, double t, double overshoot = kDefaultBackOvershoot);

// Every curve, in declaration order.
std::span<const Ease> AllEases();

// The curve's name exactly as templates write it: "Linear", "InBack", "OutBack", ...
std::string_view EaseName(Ease ease);

// The curve of that exact (case-sensitive) name; empty for an unknown name.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace platform
