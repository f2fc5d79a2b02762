#include "TestEngine.h"
#include "platform/InputField.h"
#include "platform/Renderer.h"
#include "platform/SceneRenderer.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Keeps the texts of a frame, and how opaque each was drawn.
struct TextRecorder final : Renderer {
    std::vector<TextDraw> texts;
    void BeginFrame() override { texts.clear(); }
    void SetClip(const std::optional<ClipRect>&) override {}
    void DrawPicture(const PictureDraw&) override {}
    void DrawText(const TextDraw& draw) override { texts.push_back(draw); }
    void EndFrame() override {}
    bool SavePng(const std::filesystem::path&, std::string&) override { return false; }
};

// What a text field shows in each of its states: the player must always see what the field asks for, and
// where his typing goes.
TEST(FieldDrawingTest, AFieldShowsWhatItAsksForAndTheCaretWhileItHasTheKeyboard) {
    struct Case {
        const char* what;
        const char* typed;
        bool focused;
        double now;  // the caret shows in the first 0.6 s of every second
        std::vector<std::string> shown;
        bool placeholderDimmed;
    };
    const Case cases[] = {
        {"empty, not focused", "", false, 0.1, {"Your name"}, true},
        {"empty, focused, caret on", "", true, 0.1, {"Your name", "|"}, true},
        {"empty, focused, caret off", "", true, 0.8, {"Your name"}, true},
        {"typed, focused, caret on", "Meera", true, 0.1, {"Meera|"}, false},
        {"typed, focused, caret off", "Meera", true, 0.8, {"Meera"}, false},
        {"typed, not focused", "Meera", false, 0.1, {"Meera"}, false},
    };
    for (const Case& c : cases) {
        TestEngine test;
        Node& scene = test.AddScene();
        Node& box = scene.CreateChild("Name");
        box.Rect().size = {600, 100};
        auto& field = box.AddComponent<InputField>();
        field.SetPlaceholder("Your name");
        field.SetText(c.typed);
        field.SetFocused(c.focused);
        TextRecorder recorder;
        RenderStage(test.engine.GetStage(), recorder, c.now);
        std::vector<std::string> shown;
        for (const TextDraw& text : recorder.texts) shown.push_back(text.text);
        EXPECT_EQ(shown, c.shown) << c.what;
        if (recorder.texts.empty()) continue;
        EXPECT_EQ(recorder.texts[0].color.a < field.TextColor().a, c.placeholderDimmed) << c.what;
    }
}

}  // namespace
}  // namespace platform
