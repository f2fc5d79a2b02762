/*
 * Plays the screens' animations on simulated time and checks where elements are at chosen moments.
 * Each test builds nodes under a bare scene, adds the component it examines, and moves the clock
 * with Advance, so nothing depends on real time. Checks sit just before and just after the moment
 * an animation should end, which pins its length to a few hundredths of a second. The last two
 * tests cover scripts that react to keys or clear the stored preferences.
 */
#include "ScreenSceneFixture.h"
#include "core/PlayerPrefsData.h"
#include "platform/Image.h"
#include "screens/AnimatableObject.h"
#include "screens/DummyScript.h"
#include "screens/MainMenuAnimationManager.h"
#include "screens/TestScript.h"
#include "screens/TransitionEffect.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AnimationTest : public ScreenSceneFixture {
protected:
    void SetUp() override {
        ScreenSceneFixture::SetUp();
        // The stage owns the scene; the fixture keeps only a plain pointer, good for as long as
        // the scene stays on the stage.
        scene = &engine->GetStage().AddScene(std::make_unique<platform::Node>("Scene", engine.get()));
    }
    platform::Node& Element(platform::Vec2 position = {200, 0}) {
        platform::Node& element = scene->CreateChild("Element");
        element.Rect().position = position;
        element.Rect().size = {100, 100};
        return element;
    }
    // InBack is the curve for leaving and OutBack the one for arriving, as the overshoot test
    // shows by comparing an arrival with OutBack.
    AnimatableObject& Animated(platform::Node& element, AnimationDirection direction) {
        return element.AddComponent<AnimatableObject>(direction, platform::Ease::InBack, platform::Ease::OutBack,
                                                      false);
    }
    platform::Image& ImageChild(platform::Node& parent, const std::string& name) {
        return parent.CreateChild(name).AddComponent<platform::Image>();
    }
    static constexpr double Frame = 1.0 / 60.0;
    platform::Node* scene = nullptr;
};

TEST_F(AnimationTest, ALeftElementArrivesFromAThousandToItsLeftOvershootingOnTheBackCurve) {
    platform::Node& element = Element({200, 0});
    Animated(element, AnimationDirection::LEFT).Animate(true);
    // The element jumps to its start, 200 - 1000 = -800, within the call itself, before any time
    // has passed, so it is not seen at its resting place first.
    EXPECT_EQ(element.Rect().position, (platform::Vec2{-800, 0}));
    double farthest = -1e9;
    // Thirty frames make half a second, enough for the slide to finish and settle exactly on 200.
    for (int frame = 0; frame < 30; ++frame) {
        Advance(Frame);
        farthest = std::max(farthest, element.Rect().position.x);
    }
    EXPECT_EQ(element.Rect().position, (platform::Vec2{200, 0}));
    // The curve's highest value is found by sampling it in a thousand steps; above 1 it means an
    // overshoot. Frames rarely hit the peak exactly, hence the tolerance of 2 units below.
    double peak = 0;
    for (int step = 0; step <= 1000; ++step)
        peak = std::max(peak, platform::EvaluateEase(platform::Ease::OutBack, step / 1000.0, 0.8));
    EXPECT_GT(farthest, 200.0);
    EXPECT_NEAR(farthest, -800 + 1000 * peak, 2.0);
}

// The distance is added to the resting position, not set in its place: from (200, 50), RIGHT
// starts at 200 + 1000 = 1200 and BOTTOM at 50 - 1000 = -950. The other axis stays untouched.
TEST_F(AnimationTest, SlidesStartAndEndAThousandAwayInTheirOwnDirection) {
    struct Case {
        AnimationDirection direction;
        platform::Vec2 away;
    } cases[] = {
        {AnimationDirection::LEFT, {-800, 50}},
        {AnimationDirection::RIGHT, {1200, 50}},
        {AnimationDirection::TOP, {200, 1050}},
        {AnimationDirection::BOTTOM, {200, -950}},
    };
    for (const Case& c : cases) {
        platform::Node& element = Element({200, 50});
        AnimatableObject& animated = Animated(element, c.direction);
        animated.Animate(true);
        EXPECT_EQ(element.Rect().position, c.away) << AnimationDirectionName(c.direction);
        Advance(0.5);
        animated.Animate(false);
        // Still on the way at 0.39 s and arrived at 0.41 s, so leaving takes about 0.4 s.
        Advance(0.39);
        EXPECT_NE(element.Rect().position, c.away) << AnimationDirectionName(c.direction);
        Advance(0.02);
        EXPECT_EQ(element.Rect().position, c.away) << AnimationDirectionName(c.direction);
        // Sliding out only moves the element; it is not deactivated.
        EXPECT_TRUE(element.IsActiveSelf());
    }
}

TEST_F(AnimationTest, AScaleElementGrowsFromNothingAndLeavesByShrinkingToNothingWhereItStays) {
    platform::Node& element = Element();
    // A scale other than 1 shows that growing returns to the element's own scale, not to a fixed
    // one.
    element.Rect().scale = {2, 2};
    AnimatableObject& animated = Animated(element, AnimationDirection::SCALE);
    animated.Animate(true);
    EXPECT_EQ(element.Rect().scale, (platform::Vec2{0, 0}));
    Advance(0.5);
    EXPECT_EQ(element.Rect().scale, (platform::Vec2{2, 2}));
    animated.Animate(false);
    Advance(0.2);
    EXPECT_GT(element.Rect().scale.x, 0);
    Advance(0.21);
    EXPECT_EQ(element.Rect().scale, (platform::Vec2{0, 0}));
    // A further second must not bring the element back or restore its scale.
    Advance(1.0);
    EXPECT_EQ(element.Rect().scale, (platform::Vec2{0, 0}));
}

TEST_F(AnimationTest, AHiddenElementShowsAndHidesAtOnce) {
    platform::Node& element = Element();
    AnimatableObject& animated = Animated(element, AnimationDirection::HIDE);
    animated.Animate(false);
    EXPECT_FALSE(element.IsActiveSelf());
    // No time is advanced in this test, so both changes have to happen inside the calls.
    animated.Animate(true);
    EXPECT_TRUE(element.IsActiveSelf());
    EXPECT_EQ(element.Rect().position, (platform::Vec2{200, 0}));
}

TEST_F(AnimationTest, AFlashRunsOnceAtATimeAndLastsOneAndAHalfSeconds) {
    platform::Node& element = Element();
    platform::Image& first = ImageChild(element, "A");
    platform::Image& second = ImageChild(element, "B");
    // A red, mostly transparent start shows that the flash sets the whole colour to opaque white,
    // not just the alpha.
    first.SetColor({1, 0, 0, 0.2});
    auto& flash = element.AddComponent<TransitionEffect>(std::vector<std::string>{"A", "B"}, false);
    EXPECT_EQ(TransitionEffect::instance, &flash);
    flash.ShowAnimation();
    EXPECT_EQ(first.GetColor(), (platform::Color{1, 1, 1, 1}));
    EXPECT_EQ(second.Alpha(), 1);
    Advance(0.49);
    EXPECT_EQ(first.Alpha(), 1);
    // At 0.8 s fading has begun. The lower alpha of the two images is used, so the check holds
    // whichever of them fades first.
    Advance(0.31);
    double fading = std::min(first.Alpha(), second.Alpha());
    EXPECT_LT(fading, 1);
    // A second call during a flash is ignored. A restart would put the alpha back to 1 and move
    // the end.
    flash.ShowAnimation();
    EXPECT_EQ(std::min(first.Alpha(), second.Alpha()), fading);
    // This makes 0.49 + 0.31 + 0.69 = 1.49 s, just short of the end; the next 0.02 s passes it.
    Advance(0.69);
    EXPECT_TRUE(flash.IsShowingAnimation());
    Advance(0.02);
    EXPECT_FALSE(flash.IsShowingAnimation());
    EXPECT_EQ(first.Alpha(), 0);
    EXPECT_EQ(second.Alpha(), 0);
    // Once the flash has ended, a new call starts another one.
    flash.ShowAnimation();
    EXPECT_EQ(first.Alpha(), 1);
}

TEST_F(AnimationTest, ADecorationShowsForTwoToFourSecondsAndHidesForTwoToFive) {
    platform::Node& decoration = Element();
    decoration.SetActive(false);
    auto& manager = scene->AddComponent<MainMenuAnimationManager>(std::vector<std::string>{"Element"});
    ASSERT_EQ(manager.Animations().size(), 1u);
    scene->StartRoutine(manager.WaitAndAnimateScreen(decoration));
    EXPECT_FALSE(decoration.IsActiveSelf());
    std::vector<double> shownFor, hiddenFor;
    bool shown = false;
    double since = 0;
    // The longest cycle is 4 + 5 = 9 s, so a minute holds at least six, enough for the five spans
    // of each kind asked for below.
    for (double now = 0; now < 60; now += 0.01) {
        Advance(0.01);
        if (decoration.IsActiveSelf() == shown) continue;
        // `shown` still holds the state that has just ended, so it picks the list. The first
        // change is skipped because its span began before the watch did.
        if (since > 0) (shown ? shownFor : hiddenFor).push_back(now - since);
        shown = decoration.IsActiveSelf();
        since = now;
    }
    ASSERT_GE(shownFor.size(), 5u);
    ASSERT_GE(hiddenFor.size(), 5u);
    // The limits are widened by 0.02 s because changes are noticed only at steps of 0.01 s.
    for (double seconds : shownFor) EXPECT_TRUE(seconds > 1.98 && seconds < 4.02) << seconds;
    for (double seconds : hiddenFor) EXPECT_TRUE(seconds > 1.98 && seconds < 5.02) << seconds;
}

TEST_F(AnimationTest, TheTestScriptScalesItsImagesWithTheAAndSKeys) {
    platform::Node& group = Element();
    ImageChild(group, "A");
    ImageChild(group, "B");
    group.AddComponent<TestScript>(std::vector<std::string>{"A", "B"}, 0.2, 0.4);
    engine->Input().KeyDown(platform::Key::A);
    // Just past 0.4, the longer of the two times given, when both images must be done.
    Advance(0.41);
    EXPECT_EQ(group.Find("A")->Rect().scale, (platform::Vec2{0, 0}));
    EXPECT_EQ(group.Find("B")->Rect().scale, (platform::Vec2{0, 0}));
    engine->Input().KeyDown(platform::Key::S);
    Advance(0.41);
    EXPECT_EQ(group.Find("B")->Rect().scale, (platform::Vec2{1, 1}));
}

TEST_F(AnimationTest, TheFirstRunResetWipesTheStoreOnceAndTheDummyWipesItEveryStart) {
    platform::PrefsStore& store = PlayerPrefsData::Store();
    struct Case {
        bool markerStored;
        bool recordKept;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        // Each case starts from an empty store, or the marker written by the first would decide
        // the second.
        store.DeleteAll();
        store.SetString("PlayerPersonalDetails", "{}");
        if (c.markerStored) store.SetInt(TestScript::FirstRunKey, 1);
        Element().AddComponent<TestScript>(std::vector<std::string>{}, 0.1, 0.2);
        EXPECT_EQ(store.HasKey("PlayerPersonalDetails"), c.recordKept) << c.markerStored;
        // The marker has to be there after a wipe as well, so it must be written after the store
        // is cleared. The key is spelled out here, so renaming the constant's value would fail the
        // test.
        EXPECT_EQ(store.GetInt("firsttime4"), 1) << c.markerStored;
    }
    Element().AddComponent<DummyScript>();
    // The last case kept its record, so both keys exist until this update, and the marker does not
    // protect them from DummyScript.
    Advance(0);
    EXPECT_FALSE(store.HasKey("firsttime4"));
    EXPECT_FALSE(store.HasKey("PlayerPersonalDetails"));
}

}  // namespace
