/*
 * Starts the built game as a child process and judges it from outside. The fixture's tests send
 * JSON commands one line at a time and read a JSON answer to each, while the ProgramTest cases
 * look only at the exit status. Each fixture test has its own process, so no state carries over.
 */
#include "AutomatedGame.h"
#include "ChildProcess.h"
#include "platform/ImageCodec.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace {

using platform::Json;
using testsupport::ChildProcess;

// The game started headless with the automation interface, as a test or a person would drive it.
class AutomationTest : public ::testing::Test {
protected:
    AutomationTest()
        : dataFolder(std::filesystem::temp_directory_path() / ("quilla-automation-" + std::to_string(getpid()))),
          automated(QUILLA_LUDO_PROGRAM, dataFolder) {}
    ~AutomationTest() override { std::filesystem::remove_all(dataFolder); }

    Json Send(const std::string& line) { return automated.Send(line); }

    // The order of these members matters, since they are initialised as declared: the folder's
    // path is handed to the game, and the last member refers to the process inside it.
    std::filesystem::path dataFolder;
    testsupport::AutomatedGame automated;
    ChildProcess& game = automated.Process();
};

TEST_F(AutomationTest, ShowsTheSplashAndLetsVirtualTimePass) {
    Json title = Send(R"({"dump":"Splash/Title"})");
    ASSERT_EQ(title["ok"], true) << title;
    EXPECT_EQ(title["node"]["text"], "Quilla Ludo");
    EXPECT_EQ(title["node"]["color"], "#FFD86BFF") << "a text's colour, as templates write it";
    Json early = Send(R"({"dump":"Splash/Progress/Fill"})");
    // If the member were absent, both readings would be 1.0, and 1.0 is not greater than 1.0. The
    // default therefore cannot hide a missing fill.
    double before = early["node"].value("fill", 1.0);
    EXPECT_EQ(Send(R"({"wait":1.0})")["ok"], true);
    Json later = Send(R"({"dump":"Splash/Progress/Fill"})");
    EXPECT_GT(later["node"].value("fill", 1.0), before);
    EXPECT_EQ(Send(R"({"quit":true})")["ok"], true);
    EXPECT_EQ(game.Wait(), 0);
}

TEST_F(AutomationTest, TheDisplayIsKeptOnFromTheStart) {
    Json device = Send(R"({"device":true})");
    ASSERT_EQ(device["ok"], true) << device;
    EXPECT_EQ(device["displayKeptAwake"], true);
}

TEST_F(AutomationTest, AnswersBadLinesWithAnErrorAndGoesOn) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"this is not json", "malformed command"},
        {R"(["tap"])", "a command is an object with one member"},
        {R"({"tap":"Splash","wait":1})", "a command is an object with one member"},
        {R"({"jump":1})", "unknown command \"jump\""},
        {R"({"tap":"Nowhere/To/Be/Found"})", "no node at \"Nowhere/To/Be/Found\""},
        {R"({"tap":42})", "tap takes a node path"},
        {R"({"type":{"path":"Splash/Title","text":"x"}})", "is not a text field"},
        {R"({"key":"home"})", "unknown key \"home\""},
        {R"({"wait":-1})", "wait takes a number of seconds"},
        {R"({"screenshot":""})", "screenshot takes a file name"},
    };
    // The lines all go to the same process, so each answer also shows that the game outlived the
    // bad line before it.
    for (const Case& c : cases) {
        Json answer = Send(c.line);
        EXPECT_EQ(answer["ok"], false) << c.line;
        EXPECT_NE(answer.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << answer;
    }
    // Good commands must still work after all the bad ones.
    EXPECT_EQ(Send(R"({"dump":"Splash"})")["ok"], true);
    EXPECT_EQ(Send(R"({"tap":"Splash/Title"})")["ok"], true);
    EXPECT_EQ(Send(R"({"key":"back"})")["ok"], true);
}

TEST_F(AutomationTest, WritesAScreenshotOfTheCurrentFrame) {
    // Made here so that writing the picture does not depend on the game having created the folder.
    std::filesystem::create_directories(dataFolder);
    std::filesystem::path file = dataFolder / "splash.png";
    Json answer = Send(R"({"screenshot":")" + file.string() + R"("})");
    ASSERT_EQ(answer["ok"], true) << answer;
    auto picture = platform::DecodeImageFile(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 540);
    EXPECT_EQ(picture->height, 960);
}

TEST_F(AutomationTest, TheEndOfInputEndsTheGameCleanly) {
    // No quit command is sent; the closed input alone has to end the game with status 0.
    game.CloseInput();
    EXPECT_EQ(game.Wait(), 0);
}

TEST(ProgramTest, WithoutADisplayItSaysHowToStartAndExitsWithTwo) {
    // The named variables are the ones through which X11, Wayland and SDL are told where to draw.
    ChildProcess game({{QUILLA_LUDO_PROGRAM}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, true});
    EXPECT_EQ(game.Wait(), 2);
}

TEST(ProgramTest, AnUnknownFlagExitsWithTwo) {
    ChildProcess game({{QUILLA_LUDO_PROGRAM, "--fly"}, {}, {}, true});
    EXPECT_EQ(game.Wait(), 2);
}

}  // namespace

namespace {

// A wrong setting ends with status 1, whether its name is unknown or its value unreadable, as
// "soon" is for a number of seconds. That differs from the 2 given for an unknown flag.
TEST(ProgramTest, EachSettingGoesToTheSettingsThatKnowItAndAnUnknownOneStopsTheStart) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quilla-settings-" + std::to_string(getpid()));
    struct Case {
        const char* setting;
        int status;
    } cases[] = {
        {"BASE_URL=http://127.0.0.1:9/api", 0},
        {"API_TIME_OUT_SECONDS=3", 0},
        {"API_TIME_OUT_SECONDS=soon", 1},
        {"NO_SUCH_SETTING=1", 1},
    };
    for (const Case& c : cases) {
        ChildProcess game(
            {{QUILLA_LUDO_PROGRAM, "--headless", "--duration", "0", "--data-dir", folder.string(), "--set", c.setting},
             {},
             {},
             true});
        EXPECT_EQ(game.Wait(), c.status) << c.setting;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
