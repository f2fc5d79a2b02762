/*
 * Builds node trees from JSON templates inside a complete test engine and checks the nodes, their
 * layout and their components, or the error text when a template is refused. The first tests hand
 * parsed JSON straight to the loader under an invented file name. The later ones write real files
 * to a temporary folder, register it with the engine's assets and load by name, which brings in
 * includes, listing and path checks. A result carries either a node or an error, so ok() has to be
 * checked before the node is used.
 */
#include "TemporaryFolder.h"
#include "TestEngine.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/TemplateLoader.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

// Takes the value without looking at a parse error, so the text passed in must be valid JSON;
// broken JSON is tested through a file instead.
Json Parse(const char* text) { return ParseJson(text).value; }

TEST(TemplateLoaderTest, BuildsNodesWithTheirLayoutAndComponents) {
    TestEngine test;
    TemplateResult built = test.engine.Templates().InstantiateJson(Parse(R"({
        "name": "Popup", "size": [800, 600], "anchor": [0.5, 1], "pivot": [0.5, 1], "position": [0, -100],
        "components": [{"type": "Image", "picture": "UI/White", "color": "#10203080", "blocksTaps": true}],
        "children": [
            {"name": "Title", "size": [700, 80], "order": 3,
             "components": [{"type": "Text", "text": "Hello", "size": 52, "bold": true, "align": "left"}]},
            {"name": "Ok", "active": false, "components": [{"type": "Button", "event": "ok"}]},
            {"name": "Mobile", "components": [{"type": "InputField", "contentType": "integer", "limit": 10,
                                                "placeholder": "Mobile number"}]}
        ]})"),
                                                                   "inline.json");
    // An assertion and not an expectation, because the node is dereferenced right after it; the
    // loader's error is printed if it fails.
    ASSERT_TRUE(built.ok()) << built.error;
    Node& popup = *built.node;
    EXPECT_EQ(popup.Size(), (Vec2{800, 600}));
    EXPECT_EQ(popup.Rect().anchor, (Vec2{0.5, 1}));
    const Image* backdrop = popup.GetComponent<Image>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->GetPicture()->name, "UI/White");
    // The last two digits of #10203080 are the alpha: hex 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(backdrop->GetColor().a, 128 / 255.0, 1e-9);
    EXPECT_TRUE(backdrop->BlocksTaps());
    const Text* title = popup.Find("Title")->GetComponent<Text>();
    EXPECT_EQ(title->GetText(), "Hello");
    EXPECT_EQ(title->FontSize(), 52);
    EXPECT_EQ(popup.Find("Title")->Order(), 3);
    // Find also reaches a child that is switched off, and "active": false shows in the node's own
    // flag.
    EXPECT_FALSE(popup.Find("Ok")->IsActiveSelf());
    EXPECT_EQ(popup.Find("Ok")->GetComponent<Button>()->EventName(), "ok");
    auto* mobile = popup.Find("Mobile")->GetComponent<InputField>();
    EXPECT_EQ(mobile->GetContentType(), ContentType::Integer);
    EXPECT_EQ(mobile->CharacterLimit(), 10u);
}

TEST(TemplateLoaderTest, RefusesBadTemplatesNamingTheFileAndTheNode) {
    TestEngine test;
    struct Case {
        const char* json;
        // Needs to be only a part of the message, so a row can leave out the file name or a list
        // of allowed values. Nested nodes are named by their path, as in A/B.
        const char* expectedError;
    } cases[] = {
        {R"({"name": "A", "components": [{"type": "Sparkle"}]})", "inline.json: node A: unknown component 'Sparkle'"},
        {R"({"name": "A", "colour": "#fff"})", "node A: unknown field 'colour'"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Text", "txt": "x"}]}]})",
         "node A/B: Text: unknown field 'txt'"},
        {R"({"name": "A", "size": [1, 2, 3]})", "node A: field 'size' must be a pair of numbers"},
        {R"({"name": "A", "components": [{"type": "Image", "picture": "Nope/Missing"}]})",
         "node A: Image: unknown picture 'Nope/Missing'"},
        {R"({"name": "A", "components": [{"type": "Text", "align": "middle"}]})",
         "node A: Text: field 'align' must be one of"},
        {R"({"name": "A", "components": [{"type": "Text", "size": "big"}]})", "field 'size' must be a whole number"},
        {R"({"children": [{"name": "B"}]})", "node (root): a node needs a \"name\""},
        {R"({"name": "A", "children": {"name": "B"}})", "node A: \"children\" must be an array"},
        {R"({"name": "A", "include": "does/not/exist"})", "template 'does/not/exist' not found"},
        {R"(["not", "a", "node"])", "a node must be a JSON object"},
    };
    // The same engine serves all rows, so a refused template must leave it able to take the next
    // one.
    for (const Case& c : cases) {
        TemplateResult built = test.engine.Templates().InstantiateJson(Parse(c.json), "inline.json");
        EXPECT_FALSE(built.ok()) << c.json;
        EXPECT_NE(built.error.find(c.expectedError), std::string::npos) << "error was: " << built.error;
    }
}

// Fixture for templates loaded from disk. The folder is declared before the engine, so it is
// created first and removed last, and the engine never outlives the files it was pointed at.
class TemplateFolderTest : public ::testing::Test {
protected:
    void SetUp() override { test.engine.GetAssets().AddTemplateFolder(folder.Path()); }
    void Write(const std::string& name, const std::string& text) {
        // A name such as "widgets/Button" holds a subfolder, which a file stream would not create
        // by itself.
        std::filesystem::create_directories((folder.Path() / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before any test loads it.
        std::ofstream(folder.Path() / (name + ".json")) << text;
    }
    TemporaryFolder folder{"templates"};
    TestEngine test;
};

TEST_F(TemplateFolderTest, LoadsFilesIncludesOthersAndListsThemAll) {
    Write("widgets/Button", R"({"name": "Button", "size": [300, 100],
                                "components": [{"type": "Button", "event": "none"}],
                                "children": [{"name": "Label", "components": [{"type": "Text", "text": "OK"}]}]})");
    // The including node starts from the included template and its own fields win: the name
    // becomes Play and the position (0, 200), while the size (300, 100) and the Label child come
    // from widgets/Button.
    Write("screens/Menu", R"({"name": "Menu", "children": [
                                {"include": "widgets/Button", "name": "Play", "position": [0, 200]}]})");
    TemplateResult menu = test.engine.Templates().Instantiate("screens/Menu");
    ASSERT_TRUE(menu.ok()) << menu.error;
    Node* play = menu.node->Find("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Rect().position, (Vec2{0, 200}));
    EXPECT_EQ(play->Size(), (Vec2{300, 100}));
    EXPECT_EQ(play->Find("Label")->GetComponent<Text>()->GetText(), "OK");
    // Names are relative to the registered folder, without ".json", and in sorted order:
    // widgets/Button was written first but is listed second.
    EXPECT_EQ(test.engine.Templates().ListTemplates(), (std::vector<std::string>{"screens/Menu", "widgets/Button"}));
}

TEST_F(TemplateFolderTest, ReportsMalformedFilesSelfInclusionAndEscapes) {
    Write("Broken", R"({"name": "Broken", )");
    // A template that includes itself would otherwise be expanded without end, so the loader has
    // to notice the repeat and report it.
    Write("Loop", R"({"name": "Loop", "children": [{"include": "Loop"}]})");
    TemplateResult broken = test.engine.Templates().Instantiate("Broken");
    EXPECT_NE(broken.error.find("Broken.json"), std::string::npos) << broken.error;
    TemplateResult loop = test.engine.Templates().Instantiate("Loop");
    EXPECT_NE(loop.error.find("includes itself"), std::string::npos) << loop.error;
    // The name is refused for pointing out of the template folder, with a message of its own
    // rather than the one for a template that is not found.
    TemplateResult escape = test.engine.Templates().Instantiate("../secrets");
    EXPECT_NE(escape.error.find("may not leave"), std::string::npos) << escape.error;
    EXPECT_FALSE(test.engine.Templates().Instantiate("Missing").ok());
}

}  // namespace
}  // namespace platform
