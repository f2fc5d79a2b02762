/*
 * Evaluates easing curves, which turn progress from 0 to 1 into an eased value, and checks them
 * against fixed numbers. General rules, such as the end points and unique names, run over the list
 * from AllEases, so a curve added there is covered by them at once. The shape of a curve is
 * checked only where a table has a row for it. Names convert to curves and back through EaseName
 * and ParseEase.
 */
#include "platform/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// Absorbs floating-point rounding only; expected values in the table need about ten correct
// decimals.
constexpr double kTolerance = 1e-9;

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_NEAR(EvaluateEase(ease, 0.0), 0.0, kTolerance);
        EXPECT_NEAR(EvaluateEase(ease, 1.0), 1.0, kTolerance);
    }
}

struct EasePoint {
    Ease ease;
    double t;
    double expected;
};

// Reference values worked out by hand from the published formulas.
TEST(EasingTest, CurvesMatchTheirPublishedValues) {
    // OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and OutBounce at 0.2 is 7.5625 * 0.04 = 0.3025.
    // InBounce mirrors OutBounce, so at 0.5 it is 1 - 0.765625 = 0.234375.
    const std::vector<EasePoint> points = {
        {Ease::Linear, 0.5, 0.5},
        {Ease::Linear, 0.3, 0.3},
        {Ease::InQuad, 0.5, 0.25},
        {Ease::OutQuad, 0.5, 0.75},
        {Ease::OutQuad, 0.25, 0.4375},
        {Ease::InOutQuad, 0.5, 0.5},
        {Ease::InOutQuad, 0.25, 0.125},
        {Ease::InOutQuad, 0.75, 0.875},
        {Ease::InCubic, 0.5, 0.125},
        {Ease::OutCubic, 0.5, 0.875},
        {Ease::InOutCubic, 0.5, 0.5},
        {Ease::InOutCubic, 0.25, 0.0625},
        {Ease::InSine, 0.5, 0.2928932188134524},
        {Ease::OutSine, 0.5, 0.7071067811865476},
        {Ease::InOutSine, 0.5, 0.5},
        {Ease::InOutSine, 0.25, 0.1464466094067262},
        {Ease::InBack, 0.5, -0.0876975},
        {Ease::OutBack, 0.5, 1.0876975},
        {Ease::InOutBack, 0.5, 0.5},
        {Ease::InOutBack, 0.25, -0.09968184375},
        {Ease::InElastic, 0.5, -0.015625},
        {Ease::OutElastic, 0.5, 1.015625},
        {Ease::InOutElastic, 0.5, 0.5},
        {Ease::OutBounce, 0.5, 0.765625},
        {Ease::OutBounce, 0.2, 0.3025},
        {Ease::InBounce, 0.5, 0.234375},
        {Ease::InOutBounce, 0.5, 0.5},
    };
    for (const EasePoint& point : points) {
        SCOPED_TRACE(std::string(EaseName(point.ease)) + " at " + std::to_string(point.t));
        EXPECT_NEAR(EvaluateEase(point.ease, point.t), point.expected, kTolerance);
    }
}

struct BackExtreme {
    Ease ease;
    double overshoot;
    double t;
    double extreme;
};

// InBack with overshoot s bottoms out at t = 2s / 3(s + 1) with -4s^3 / 27(s + 1)^2; OutBack mirrors it.
TEST(EasingTest, BackCurvesOvershootByTheirParameter) {
    // For s = 0.8 the lowest point is at 1.6 / 5.4 = 0.296296, with value -2.048 / 87.48 =
    // -0.023411. OutBack has it at 1 - t with value 1 + 0.023411.
    const std::vector<BackExtreme> extremes = {
        {Ease::InBack, kDefaultBackOvershoot, 0.41989749, -0.10000407},
        {Ease::OutBack, kDefaultBackOvershoot, 1 - 0.41989749, 1.10000407},
        {Ease::InBack, 0.8, 0.29629630, -0.02341107},
        {Ease::OutBack, 0.8, 1 - 0.29629630, 1.02341107},
    };
    for (const BackExtreme& extreme : extremes) {
        SCOPED_TRACE(std::string(EaseName(extreme.ease)) + " overshoot " + std::to_string(extreme.overshoot));
        double atExtreme = EvaluateEase(extreme.ease, extreme.t, extreme.overshoot);
        // The tolerance is wider here because the table gives only eight decimals.
        EXPECT_NEAR(atExtreme, extreme.extreme, 1e-6);
        bool isMinimum = extreme.ease == Ease::InBack;
        // Looking a little to both sides proves a turning point, not just a point the curve passes
        // through.
        for (double step : {-0.01, 0.01}) {
            double beside = EvaluateEase(extreme.ease, extreme.t + step, extreme.overshoot);
            EXPECT_TRUE(isMinimum ? beside > atExtreme : beside < atExtreme);
        }
    }
}

TEST(EasingTest, ProgressOutsideTheUnitRangeIsClamped) {
    EXPECT_EQ(EvaluateEase(Ease::OutBack, 1.5), EvaluateEase(Ease::OutBack, 1.0));
    EXPECT_EQ(EvaluateEase(Ease::InBack, -0.5), 0.0);
    // NaN must not reach the caller, where it would spread through later arithmetic; it counts as
    // progress 0.
    EXPECT_EQ(EvaluateEase(Ease::InQuad, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(EasingTest, NamesRoundTripAndUnknownNamesAreRefused) {
    std::set<std::string_view> names;
    for (Ease ease : AllEases()) {
        EXPECT_EQ(ParseEase(EaseName(ease)), ease);
        // The set drops duplicates, so two curves sharing a name would make it smaller than the
        // list.
        names.insert(EaseName(ease));
    }
    EXPECT_EQ(names.size(), AllEases().size());
    EXPECT_EQ(ParseEase("InBack"), Ease::InBack);
    EXPECT_EQ(ParseEase("OutBack"), Ease::OutBack);
    // Matching is exact: case, a trailing space, a missing prefix and an extra letter each cause a
    // refusal.
    for (std::string_view unknown : {"", "inback", "INBACK", "InBack ", "Back", "OutBounceX"}) {
        SCOPED_TRACE(std::string(unknown));
        EXPECT_EQ(ParseEase(unknown), std::nullopt);
    }
}

}  // namespace
}  // namespace platform
