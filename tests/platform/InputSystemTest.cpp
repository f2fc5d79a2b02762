/*
 * Feeds pointer, text and key input to a small scene and checks which component reacts. A press
 * goes to the topmost thing under the point; a completed click on a button or toggle then sends
 * its event name to a listener further up the tree, where RecordingController stores it. Typed
 * text goes to the focused field, which filters it by content type and length. The field's own
 * filtering is tested without a scene. Coordinates have their origin at the screen's centre with y
 * pointing up.
 */
#include "TestEngine.h"
#include "platform/Button.h"
#include "platform/ButtonListener.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/ScrollView.h"
#include "platform/Toggle.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Being a Component lets it sit on a node, and being a ButtonListener lets it receive events. The
// list keeps repeats and order, so tests can detect an extra click as well as a missing one.
struct RecordingController : Component, ButtonListener {
    std::vector<std::string> events;
    void OnClickOnButton(const std::string& eventName) override { events.push_back(eventName); }
};

Node& AddBox(Node& parent, const std::string& name, Vec2 position, Vec2 size) {
    Node& box = parent.CreateChild(name);
    box.Rect().position = position;
    box.Rect().size = size;
    return box;
}

class InputSystemTest : public ::testing::Test {
protected:
    // A click needs both halves at the same place; tests of drags and releases elsewhere call the
    // pointer methods themselves.
    void Tap(Vec2 point) {
        input.PointerDown(point);
        input.PointerUp(point);
    }
    TestEngine test;
    // This and the members below refer into test, so they must stay declared after it.
    InputSystem& input = test.engine.Input();
    Node& scene = test.AddScene();
    RecordingController& controller = scene.AddComponent<RecordingController>();
};

TEST_F(InputSystemTest, ATapPassesTheButtonsEventToTheNearestControllerAbove) {
    AddBox(scene, "Play", {0, 0}, {300, 100}).AddComponent<Button>("play");
    Tap({100, 20});
    Tap({400, 20});  // beside the button
    EXPECT_EQ(controller.events, (std::vector<std::string>{"play"}));
}

TEST_F(InputSystemTest, APopupBackdropDrawnOnTopStopsTapsReachingTheButtonBelow) {
    AddBox(scene, "Play", {0, 0}, {300, 100}).AddComponent<Button>("play");
    Node& popup = AddBox(scene, "Popup", {0, 0}, {1080, 1920});
    popup.AddComponent<Image>().SetBlocksTaps(true);
    AddBox(popup, "Ok", {0, -300}, {200, 100}).AddComponent<Button>("ok");
    // The centre lies on both Play and the backdrop, and must produce no event at all. The second
    // tap hits only Ok, which spans y from -350 to -250.
    Tap({0, 0});
    Tap({0, -300});
    EXPECT_EQ(controller.events, (std::vector<std::string>{"ok"}));
    // An inactive popup takes no taps, so the same point reaches Play again.
    popup.SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(controller.events.back(), "play");
}

TEST_F(InputSystemTest, ReleasingOutsideTheButtonOrDraggingAListClicksNothing) {
    Node& list = AddBox(scene, "List", {0, 0}, {600, 400});
    list.AddComponent<ScrollView>();
    Node& content = AddBox(list, "Content", {0, 0}, {600, 1200});
    // The anchor ties the row to the top edge of the content. With the list's top at y = 200 and
    // no scroll, the row's centre is at 200 - 250 = -50.
    AddBox(content, "Row", {0, -250}, {600, 100}).Rect().anchor = {0.5, 1};
    content.Find("Row")->AddComponent<Button>("row");
    list.GetComponent<ScrollView>()->SetOffset(0);

    input.PointerDown({0, -50});  // on the row, released far away
    input.PointerUp({500, 900});
    // Starts on the list above the row and moves up by 100, which becomes the scroll offset of
    // 100. The row's centre then moves from -50 to 50.
    input.PointerDown({0, 150});
    input.PointerMove({0, 250});
    input.PointerUp({0, 250});
    EXPECT_TRUE(controller.events.empty());
    EXPECT_DOUBLE_EQ(list.GetComponent<ScrollView>()->Offset(), 100);
    Tap({0, 50});  // the row moved up by the scroll
    EXPECT_EQ(controller.events, (std::vector<std::string>{"row"}));
}

TEST_F(InputSystemTest, TypingGoesToTheFocusedFieldAndBackspaceEditsItBeforeActingAsBack) {
    auto& field = AddBox(scene, "Mobile", {0, 0}, {600, 100}).AddComponent<InputField>();
    field.SetContentType(ContentType::Integer);
    int backs = 0;
    // The handler is tied to the scene's id and stands for going back; the counter shows when
    // backspace reaches it.
    input.OnKey(scene.Id(), Key::Back, [&] { ++backs; });
    input.TextTyped("12");
    EXPECT_EQ(field.GetText(), "");  // not focused yet
    Tap({0, 0});
    // The integer type drops the letter and keeps the digits on both sides of it.
    input.TextTyped("98a76");
    EXPECT_EQ(field.GetText(), "9876");
    // While the field has focus it uses up the key, so the back handler must not run.
    input.BackspaceKey();
    EXPECT_EQ(field.GetText(), "987");
    EXPECT_EQ(backs, 0);
    Tap({0, 500});  // a tap elsewhere ends editing
    input.BackspaceKey();
    EXPECT_EQ(field.GetText(), "987");
    EXPECT_EQ(backs, 1);
}

TEST_F(InputSystemTest, GroupedTogglesAreExclusiveAndTellTheirController) {
    Node& row = AddBox(scene, "Colours", {0, 0}, {1000, 200});
    Toggle& blue = AddBox(row, "Blue", {-200, 0}, {150, 150}).AddComponent<Toggle>();
    Toggle& red = AddBox(row, "Red", {200, 0}, {150, 150}).AddComponent<Toggle>();
    blue.SetGroup("colour");
    red.SetGroup("colour");
    red.SetEventName("red");
    // Blue has no event name and is switched on by code, so "red" is the only name expected below.
    blue.SetIsOn(true);
    Tap({200, 0});
    EXPECT_TRUE(red.IsOn());
    EXPECT_FALSE(blue.IsOn());
    Tap({200, 0});
    EXPECT_TRUE(red.IsOn());  // a grouped toggle stays on when tapped again
    // The second tap changes no state but still sends the event, hence two entries.
    EXPECT_EQ(controller.events, (std::vector<std::string>{"red", "red"}));
}

TEST_F(InputSystemTest, BoardTapSubscriptionsEndWithTheirOwner) {
    Node& detector = scene.CreateChild("ClickDetector");
    std::vector<Vec2> taps;
    input.OnPointerDown(detector.Id(), [&](Vec2 p) { taps.push_back(p); });
    Tap({10, 20});
    detector.Destroy();
    // Destroying the node is completed by running a frame; only after that does the test expect
    // the subscription to be gone.
    test.scheduler.RunFrame();
    Tap({30, 40});
    EXPECT_EQ(taps, (std::vector<Vec2>{{10, 20}}));
}

TEST(InputFieldTest, FiltersTypedTextByContentTypeAndLimit) {
    // A limit of 0 means no limit. The limit applies after filtering: in "98765-43210x" the dash
    // and the x do not use up any of the ten places. Integer takes a minus only at the start, and
    // Decimal takes only the first point.
    struct Case {
        ContentType type;
        std::size_t limit;
        const char* typed;
        const char* expected;
    } cases[] = {
        {ContentType::Standard, 0, "Hello, wörld!", "Hello, wörld!"},
        {ContentType::Standard, 5, "abcdefgh", "abcde"},
        {ContentType::Standard, 3, "äöüß", "äöü"},  // the limit counts characters, not bytes
        {ContentType::Integer, 10, "98765-43210x", "9876543210"},
        {ContentType::Integer, 0, "-12-3", "-123"},
        {ContentType::Decimal, 0, "12.5.0", "12.50"},
        {ContentType::Email, 0, "ram kumar@mail.com", "ramkumar@mail.com"},
        {ContentType::Name, 0, "Ravi 2Kumar!", "Ravi Kumar"},
        {ContentType::Standard, 0, "line\nbreak\ttab", "linebreaktab"},
    };
    for (const Case& c : cases) {
        InputField field;
        field.SetContentType(c.type);
        field.SetCharacterLimit(c.limit);
        field.Type(c.typed);
        EXPECT_EQ(field.GetText(), c.expected) << c.typed;
    }
}

TEST(InputFieldTest, IllFormedTypedBytesAreLeftOutAndTheTextStaysWellFormed) {
    // The kept field counts characters, not bytes, so the four bytes of U+10FFFF count as 1. Where
    // "b" follows an escape the literal is split, because a hex escape would take the b as another
    // digit.
    struct Case {
        ContentType type;
        const char* typed;
        const char* expected;
        std::size_t kept;
    } cases[] = {
        {ContentType::Standard,
         "a\xc0\xaf"
         "b",
         "ab", 2},                                                       // an overlong "/" is no "/"
        {ContentType::Email, "ram\xc1\x80mail.com", "rammail.com", 11},  // nor an overlong "@" an "@"
        {ContentType::Integer, "98\xc0\xb0", "98", 2},
        {ContentType::Password, "pw\xed\xa0\x80", "pw", 2},      // a surrogate
        {ContentType::Name, "Ravi\xf4\x90\x80\x80", "Ravi", 4},  // above U+10FFFF
        {ContentType::Name, "Zo\xc3", "Zo", 2},                  // cut short
        {ContentType::Standard,
         "\xff\x80\xf5"
         "ok",
         "ok", 2},
        {ContentType::Standard, "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", 1},  // U+10FFFF itself is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InputField field;
        field.SetContentType(c.type);
        EXPECT_EQ(field.Type(c.typed), c.kept);
        EXPECT_EQ(field.GetText(), c.expected);
        EXPECT_TRUE(text::IsValidUtf8(field.GetText()));
        // Setting replaces what was typed before, so the expected text appears once, not twice.
        field.SetText(c.typed);
        EXPECT_EQ(field.GetText(), c.expected) << "setting the text filters it like typing";
    }
}

TEST(InputFieldTest, PasswordsShowAsDotsAndEmptyFieldsShowThePlaceholder) {
    InputField field;
    field.SetPlaceholder("Password");
    // The placeholder is only displayed; it never becomes the field's text.
    EXPECT_EQ(field.DisplayText(), "Password");
    field.SetContentType(ContentType::Password);
    field.SetText("secret");
    // One bullet (U+2022) stands for each of the six letters, while GetText still returns the real
    // password.
    EXPECT_EQ(field.DisplayText(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(field.GetText(), "secret");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(StageOverlayTest, TheOverlayIsFoundAndTappedBeforeTheSceneAndOutlivesIt) {
    TestEngine test;
    Node& scene = test.AddScene("Menu");
    auto& sceneController = scene.AddComponent<RecordingController>();
    AddBox(scene, "Play", {0, 0}, {300, 100}).AddComponent<Button>("play");
    // The overlay belongs to the stage and not to a scene, which is why it survives the removal
    // below.
    Node& overlay = test.engine.GetStage().Overlay();
    auto& overlayController = overlay.AddComponent<RecordingController>();
    AddBox(overlay, "Toast", {0, 0}, {400, 100}).AddComponent<Button>("toast");
    // The centre lies on both Play and Toast, so only the order of search decides who gets the
    // tap.
    test.engine.Input().PointerDown({0, 0});
    test.engine.Input().PointerUp({0, 0});
    EXPECT_EQ(overlayController.events, (std::vector<std::string>{"toast"}));
    EXPECT_TRUE(sceneController.events.empty());
    EXPECT_EQ(test.engine.GetStage().Find("Toast"), overlay.Find("Toast"));
    test.engine.GetStage().RemoveSceneAfter(scene, 0);
    // A delay of 0 still needs a frame to run before the scene is removed.
    test.scheduler.RunFrame();
    EXPECT_EQ(test.engine.GetStage().Scenes().size(), 0u);
    EXPECT_NE(test.engine.GetStage().Find("Toast"), nullptr);
}

}  // namespace
}  // namespace platform
