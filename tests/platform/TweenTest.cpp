/*
 * Runs tweens on the nodes of a test scene by advancing a virtual clock, and compares position,
 * scale, alpha and fill with the values expected at that moment. A tween is started by one call,
 * shaped by chained setters for curve, delay, loops or completion, and moves only while the
 * scheduler advances. The number of active tweens shows whether finished ones are let go.
 */
#include "TestEngine.h"
#include "platform/Image.h"
#include "platform/Tweens.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The members depend on one another in this order: the scene lives in the engine and the box in
// the scene.
class TweenTest : public ::testing::Test {
protected:
    TestEngine test;
    Node& scene = test.AddScene();
    Node& box = scene.CreateChild("Box");
};

TEST_F(TweenTest, MovesFromWhereTheNodeIsWhenItBeginsAlongItsCurve) {
    box.Rect().position = {200, 0};
    box.Rect().position = {-800, 0};
    bool completed = false;
    MoveTo(box, {200, 0}, 0.5).SetEase(Ease::OutBack, 0.8).OnComplete([&] { completed = true; });
    // Ten frames of 0.05 fill the 0.5 seconds. Looking after each one is what lets the loop catch
    // the overshoot; a single jump to the end would show only 200.
    test.scheduler.SetFrameInterval(0.05);
    double furthest = -1e9;
    for (int frame = 0; frame < 10; ++frame) {
        test.scheduler.Advance(0.05);
        furthest = std::max(furthest, box.Rect().position.x);
    }
    EXPECT_TRUE(completed);
    EXPECT_DOUBLE_EQ(box.Rect().position.x, 200);
    EXPECT_GT(furthest, 200);  // the back curve overshoots before it settles
}

TEST_F(TweenTest, ScalesToZeroAndStaysThere) {
    ScaleTo(box, {0, 0}, 0.4).SetEase(Ease::InBack);
    test.scheduler.Advance(0.4);
    EXPECT_EQ(box.Rect().scale, (Vec2{0, 0}));
    // A second beyond the end, the finished tween must neither write to the node again nor still
    // be counted.
    test.scheduler.Advance(1.0);
    EXPECT_EQ(box.Rect().scale, (Vec2{0, 0}));
    EXPECT_EQ(test.engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, FadesAndFillsImages) {
    Image& image = box.AddComponent<Image>();
    // Two tweens run on one node at once, each on its own property. Halfway through a linear fade
    // the alpha is near 0.5; the tolerance allows for frame steps, while the end values must be
    // exact.
    FadeTo(box, 0, 1.0).SetEase(Ease::Linear);
    FillTo(box, 0.25, 1.0).SetEase(Ease::Linear);
    test.scheduler.Advance(0.5);
    EXPECT_NEAR(image.Alpha(), 0.5, 0.02);
    test.scheduler.Advance(0.5);
    EXPECT_DOUBLE_EQ(image.Alpha(), 0);
    EXPECT_DOUBLE_EQ(image.FillAmount(), 0.25);
}

TEST_F(TweenTest, PunchAndShakeReturnExactlyToTheStart) {
    box.Rect().scale = {1, 1};
    box.Rect().position = {30, 40};
    PunchScale(box, {0.4, 0.4}, 1.0, 10, 0.2);
    Shake(box, 0.5, 10, 10, 50, true);
    double largest = 0;
    for (int i = 0; i < 30; ++i) {
        test.scheduler.Advance(1.0 / 30);
        largest = std::max(largest, box.Rect().scale.x);
    }
    // Thirty steps of 1/30 may add up to slightly less than 1.0, so a little more time makes sure
    // that the punch has ended.
    test.scheduler.Advance(0.1);
    EXPECT_GT(largest, 1.2);
    // Compared exactly: any remainder would stay in the layout and add up with every further punch
    // or shake.
    EXPECT_EQ(box.Rect().scale, (Vec2{1, 1}));
    EXPECT_EQ(box.Rect().position, (Vec2{30, 40}));
}

TEST_F(TweenTest, ATweenDiesWithItsNodeWithoutCompleting) {
    bool completed = false;
    MoveTo(box, {100, 100}, 1.0).OnComplete([&] { completed = true; });
    test.scheduler.Advance(0.5);
    // Destroyed halfway. The clock then passes the planned end, where the callback would have run
    // had the tween outlived its node.
    box.Destroy();
    test.scheduler.Advance(1.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(test.engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayedAndLoopingTweens) {
    ScaleTo(box, {2, 2}, 0.5).SetEase(Ease::Linear).SetDelay(0.5);
    // The delay comes before the duration: nothing moves up to 0.5, and the scaling fills 0.5 to
    // 1.0.
    test.scheduler.Advance(0.5);
    EXPECT_EQ(box.Rect().scale, (Vec2{1, 1}));
    test.scheduler.Advance(0.5);
    EXPECT_EQ(box.Rect().scale, (Vec2{2, 2}));

    Node& jumper = scene.CreateChild("Jumper");
    // Minus one loops without end, and each pass takes 0.5 seconds. At 0.75 the second pass is
    // half done, so y is half of 10.
    MoveTo(jumper, {0, 10}, 0.5).SetEase(Ease::Linear).SetLoops(-1, true);
    test.scheduler.Advance(0.75);
    EXPECT_NEAR(jumper.Rect().position.y, 5, 0.5);  // on its way back down
    // Only the endless tween is left; the scaling of the box has finished and is gone.
    EXPECT_EQ(test.engine.Tweens().ActiveCount(), 1u);
}

}  // namespace
}  // namespace platform
