/*
 * Exercises the node tree: lookup by path, placement of rectangles, and the life of nodes, their
 * routines and components. The lifetime cases run on a TestEngine, whose scheduler is moved by
 * hand with RunFrame and Advance, so timing is exact and no real waiting happens. Destroy only
 * marks the end of a node; the tree changes when the frame is finished, which is why the checks
 * stand on both sides of a RunFrame.
 */
#include "TestEngine.h"
#include "platform/Awaiters.h"
#include "platform/Node.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Header gets two children called "Balance", the first holding "Text" and the second "Other", so a
// search can show whether it falls back to the second.
std::unique_ptr<Node> MakeTree() {
    auto root = std::make_unique<Node>("Root");
    Node& header = root->CreateChild("Header");
    header.CreateChild("Balance").CreateChild("Text");
    header.CreateChild("Balance").CreateChild("Other");  // a second child of the same name
    root->CreateChild("Footer");
    return root;
}

// The search does not backtrack: once the first "Balance" is entered, "Other" below its sibling is
// out of reach. Empty path segments are skipped, so an empty path gives the starting node itself.
TEST(NodeFindTest, FindsByPathTakingTheFirstMatchAtEachLevel) {
    auto root = MakeTree();
    struct Case {
        const char* path;
        const char* expected;  // path of the found node, or nullptr
    } cases[] = {
        {"Header/Balance/Text", "Root/Header/Balance/Text"},
        {"Header", "Root/Header"},
        {"Footer", "Root/Footer"},
        {"", "Root"},
        {"Header//Balance", "Root/Header/Balance"},
        {"Header/Balance/Other", nullptr},  // only the first "Balance" is searched
        {"Header/Missing", nullptr},
        {"Text", nullptr},  // not a direct child
    };
    for (const Case& c : cases) {
        Node* found = root->Find(c.path);
        if (c.expected) {
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_EQ(found->Path(), c.expected) << c.path;
        } else {
            EXPECT_EQ(found, nullptr) << c.path;
        }
    }
}

// The origin lies in the centre of the root and y points up. For Corner, the anchor (0, 1) is the
// parent's top left, (-540, 960), and adding the position (10, -10) gives (-530, 950). Its pivot
// is its own top left, so it covers x from -530 to -430 and y from 900 to 950.
TEST(NodeTransformTest, AnchorsPivotsAndScalesPlaceChildrenInDesignSpace) {
    Node root("Root");
    root.Rect().size = {1080, 1920};
    Node& corner = root.CreateChild("Corner");
    corner.Rect().anchor = {0, 1};
    corner.Rect().pivot = {0, 1};
    corner.Rect().size = {100, 50};
    corner.Rect().position = {10, -10};
    EXPECT_EQ(corner.WorldPosition(), (Vec2{-530, 950}));
    EXPECT_TRUE(corner.Contains({-500, 930}));
    EXPECT_FALSE(corner.Contains({-500, 960}));

    Node& scaled = root.CreateChild("Scaled");
    scaled.Rect().size = {100, 100};
    scaled.Rect().scale = {2, 2};
    Node& inner = scaled.CreateChild("Inner");
    inner.Rect().position = {10, 0};
    EXPECT_EQ(inner.WorldPosition(), (Vec2{20, 0}));
    // Scaling by 2 makes the box 200 wide around the centre, so it reaches x = 100. Without the
    // scale it would end at 50 and miss this point.
    EXPECT_TRUE(scaled.Contains({90, 0}));

    // A positive rotation turns counterclockwise, taking (20, 0) to (0, 20). The comparison needs
    // a tolerance because the cosine of 90 degrees is not exactly zero in floating point.
    scaled.Rect().rotation = 90;
    Vec2 rotated = inner.WorldPosition();
    EXPECT_NEAR(rotated.x, 0, 1e-9);
    EXPECT_NEAR(rotated.y, 20, 1e-9);
}

TEST(NodeLifetimeTest, DestroyTakesEffectAtTheEndOfTheFrameAndEndsTheNodesRoutines) {
    TestEngine test;
    Node& scene = test.AddScene();
    Node& screen = scene.CreateChild("Screen");
    int ticks = 0;
    // The counter is a parameter because a coroutine frame keeps its parameters, while captures
    // stay in the lambda object. The reference itself is not extended, so the variable has to
    // outlive the routine.
    auto tick = [](int& ticks) -> Routine {
        while (true) {
            co_await Wait(0.1);
            ++ticks;
        }
    };
    screen.StartRoutine(tick(ticks));
    // Waits of 0.1 end at 0.1 and 0.2, so 0.25 seconds hold two ticks.
    test.scheduler.Advance(0.25);
    EXPECT_EQ(ticks, 2);

    NodeRef reference(screen);
    screen.Destroy();
    EXPECT_EQ(scene.ChildCount(), 1u);  // still a child until the frame ends
    test.scheduler.RunFrame();
    EXPECT_EQ(scene.ChildCount(), 0u);
    EXPECT_FALSE(reference);
    // A routine still running would add about ten ticks in this second.
    test.scheduler.Advance(1.0);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(test.scheduler.RoutineCount(), 0u);
}

TEST(NodeLifetimeTest, ARoutineMayDestroyItsOwnNode) {
    TestEngine test;
    Node& scene = test.AddScene();
    Node& popup = scene.CreateChild("Popup");
    bool after = false;
    auto closeSelf = [](Node& node, bool& after) -> Routine {
        co_await Wait(0.5);
        node.Destroy();
        // This wait hands control back to the scheduler, so the frame can end and the node go. The
        // routine is never resumed, and the line after it must not run.
        co_await Wait(0.5);
        after = true;
    };
    popup.StartRoutine(closeSelf(popup, after));
    test.scheduler.Advance(2.0);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene.ChildCount(), 0u);
}

// Writes its callbacks to a log owned by the test. It holds a reference, so the log must be
// declared before the engine's nodes that carry probes can outlive it.
struct LifecycleProbe : Component {
    std::vector<std::string>& log;
    std::string name;
    LifecycleProbe(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    // The child count shows that the subtree is already in place when Awake runs.
    void Awake() override { log.push_back(name + " awake, children " + std::to_string(GetNode().ChildCount())); }
    void Start() override { log.push_back(name + " start"); }
    void OnDestroy() override { log.push_back(name + " destroy"); }
};

// Adding components to a detached tree calls nothing, even though the node knows its engine.
// Joining the scene wakes parent before child at once, Start follows with the end of the frame,
// and destruction reports the child last.
TEST(NodeLifetimeTest, ComponentsWakeWhenTheirTreeJoinsTheSceneAndStartAtTheEndOfTheFrame) {
    TestEngine test;
    std::vector<std::string> log;
    Node& scene = test.AddScene();
    auto screen = std::make_unique<Node>("Screen", &test.engine);
    screen->AddComponent<LifecycleProbe>(log, "screen");
    screen->CreateChild("Child").AddComponent<LifecycleProbe>(log, "child");
    EXPECT_TRUE(log.empty());
    Node& added = scene.AddChild(std::move(screen));
    EXPECT_EQ(log, (std::vector<std::string>{"screen awake, children 1", "child awake, children 0"}));
    test.scheduler.RunFrame();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "screen start");
    added.Destroy();
    test.scheduler.RunFrame();
    EXPECT_EQ(log.back(), "child destroy");
}

}  // namespace
}  // namespace platform
