/*
 * Computes eased progress and translates between curves and their names. EvaluateEase clamps the
 * time once and then picks a formula, so the helpers can rely on an input from 0 to 1. One
 * constant table serves the name lookups in both directions and also yields the list of all
 * curves.
 */
#include "platform/Easing.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform {
namespace {

constexpr double kPi = std::numbers::pi;

// The order of this table is the order AllEases reports, so it has to follow the enum's
// declaration.
constexpr std::array<std::pair<Ease, std::string_view>, 19> kEaseNames = {{
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},         {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

constexpr std::array<Ease, kEaseNames.size()> MakeAllEases() {
    std::array<Ease, kEaseNames.size()> eases{};
    for (std::size_t i = 0; i < kEaseNames.size(); ++i) eases[i] = kEaseNames[i].first;
    return eases;
}

constexpr std::array<Ease, kEaseNames.size()> kAllEases = MakeAllEases();

double InBack(double t, double s) { return t * t * ((s + 1) * t - s); }

// InBack turned around: OutBack(t) equals 1 - InBack(1 - t).
double OutBack(double t, double s) {
    double u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

// Penner scales the overshoot by 1.525 so that the two halves together overshoot as much as one Back curve.
double InOutBack(double t, double s) {
    double scaled = s * 1.525;
    if (t < 0.5) return InBack(2 * t, scaled) / 2;
    // Both halves meet at 0.5: InBack(1) / 2 on one side, (OutBack(0) + 1) / 2 on the other.
    return (OutBack(2 * t - 1, scaled) + 1) / 2;
}

double InElastic(double t) {
    // The ends are returned exactly because the formula misses 0 at the start, giving about
    // -0.0005 there.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * (2 * kPi / 3));
}

double OutElastic(double t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * (2 * kPi / 3)) + 1;
}

double InOutElastic(double t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    double wave = std::sin((20 * t - 11.125) * (2 * kPi / 4.5));
    if (t < 0.5) return -std::pow(2, 20 * t - 10) * wave / 2;
    return std::pow(2, -20 * t + 10) * wave / 2 + 1;
}

// Four parabolic arcs of equal curvature. As n is d squared, the first arc reaches 1 at t = 1 / d;
// each later branch shifts t to the middle of its arc and adds that arc's lowest height.
double OutBounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    // At t = 1 the shifted value is 0.125 / 2.75, whose square times n is 0.015625, so the sum
    // ends at 1.
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double InBounce(double t) { return 1 - OutBounce(1 - t); }

double InOutBounce(double t) { return t < 0.5 ? InBounce(2 * t) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }

// With power 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375,
// symmetric about the middle.
double InOutPower(double t, int power) {
    if (t < 0.5) return std::pow(2, power - 1) * std::pow(t, power);
    return 1 - std::pow(-2 * t + 2, power) / 2;
}

}  // namespace

double EvaluateEase(Ease ease, double t, double overshoot) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack: return InBack(t, overshoot);
        case Ease::OutBack: return OutBack(t, overshoot);
        case Ease::InOutBack: return InOutBack(t, overshoot);
        case Ease::InElastic: return InElastic(t);
        case Ease::OutElastic: return OutElastic(t);
        case Ease::InOutElastic: return InOutElastic(t);
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOutBounce(t);
    }
    // Reached only for a value outside the enum, which then moves linearly; EaseName likewise
    // answers "Linear" for it.
    return t;
}

std::span<const Ease> AllEases() { return kAllEases; }

std::string_view EaseName(Ease ease) {
    for (const auto& [candidate, name] : kEaseNames) {
        if (candidate == ease) return name;
    }
    return "Linear";
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (const auto& [ease, candidate] : kEaseNames) {
        if (candidate == name) return ease;
    }
    return std::nullopt;
}

}  // namespace platform
