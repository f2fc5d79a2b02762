/*
 * Starts the real program as a child process and walks from the splash to the main menu, the help
 * screen and the exit prompt. Each step sends one JSON line and reads the answer, and waits
 * between steps let screens change and button locks expire.
 */
#include "AutomatedGame.h"
#include "TemporaryFolder.h"
#include "platform/Json.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

// The program itself, headless and driven through its automation interface as a player would use it.
class AppStartTest : public ::testing::Test {
protected:
    Json Send(const std::string& line) { return automated.Send(line); }
    bool Showing(const std::string& path) { return Send(R"({"dump":")" + path + R"("})")["ok"] == true; }
    // A missing node and a node without text both give an empty string.
    std::string TextOf(const std::string& path) {
        Json answer = Send(R"({"dump":")" + path + R"("})");
        return answer["ok"] == true ? answer["node"].value("text", "") : "";
    }

    // Members are built in this order: the program needs the folder's path, and `game` refers into
    // `automated`.
    platform::TemporaryFolder folder{"app-start"};
    testsupport::AutomatedGame automated{QUILLA_LUDO_PROGRAM, folder.Path()};
    testsupport::ChildProcess& game = automated.Process();
};

TEST_F(AppStartTest, SplashThenMainMenuWhoseButtonsAndBackKeyWork) {
    EXPECT_EQ(TextOf("Splash/Title"), "Quilla Ludo");
    EXPECT_FALSE(Showing("MainMenu"));
    Send(R"({"wait":2.3})");
    EXPECT_FALSE(Showing("Splash"));
    ASSERT_TRUE(Showing("MainMenu/Buttons/howtoplay"));
    Send(R"({"wait":0.6})");
    EXPECT_EQ(Send(R"({"tap":"MainMenu/Buttons/howtoplay"})")["ok"], true);
    Send(R"({"wait":0.3})");
    EXPECT_EQ(TextOf("HowToPlay/Header/Title"), "How to Play");
    EXPECT_FALSE(Showing("MainMenu"));
    Send(R"({"wait":0.6})");
    Send(R"({"key":"back"})");
    Send(R"({"wait":0.9})");  // the main menu comes 0.2 s later and locks the buttons for 0.5 s
    EXPECT_TRUE(Showing("MainMenu"));
    Send(R"({"key":"back"})");
    EXPECT_EQ(TextOf("Message/Panel/Message"), "Are you sure you want to exit?");
    EXPECT_EQ(Send(R"({"tap":"Message/Panel/Dual/Yes"})")["ok"], true);
    // Confirming the prompt must end the process normally, with exit code 0.
    EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
