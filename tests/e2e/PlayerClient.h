#pragma once

#include "AutomatedGame.h"
#include "BackEnd.h"
#include "platform/Json.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One player's game: quilla-ludo headless with its automation interface, in the player's own data folder,
// pointed at a test's back end. Its clock is virtual, so waiting lets the game's time run in step with the
// real time the back end's answers take. Several may run side by side; a restart keeps the data folder.
class PlayerClient {
public:
    PlayerClient(const BackEnd& backEnd, std::filesystem::path dataFolder,
                 std::vector<std::string> extraArguments = {});

    platform::Json Send(const std::string& line);
    platform::Json Send(const platform::Json& command);
    // The subtree at the path, or null when nothing is there.
    platform::Json Dump(const std::string& path);
    bool Showing(const std::string& path);
    std::string TextOf(const std::string& path);
    // What an input field holds (dots for a password).
    std::string InputOf(const std::string& path);
    bool Tap(const std::string& path);
    bool Type(const std::string& path, const std::string& text);
    // Lets `seconds` of game time pass.
    void Wait(double seconds);
    // Lets the game run until `done` holds, at most `bound` of real time; false when it never did.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool WaitForShowing(const std::string& path, std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool WaitForText(const std::string& path, const std::string& text,
                     std::chrono::milliseconds bound = std::chrono::seconds(20));
    // The message pop-up's text, "" when none shows; and a tap on one of its buttons ("Ok", "Yes", "No").
    std::string MessageText();
    bool WaitForMessage(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool PressMessageButton(const std::string& button);
    // The log lines since the last call.
    std::vector<std::string> Logs();
    // Quits the game and waits for it; its exit status (-1 when it did not end).
    int Quit();
    // Quits and starts the same player's game again (same data folder, same back end).
    void Restart();
    testsupport::ChildProcess& Process() { return game_->Process(); }

private:
    std::vector<std::string> Arguments() const;

    const BackEnd& backEnd_;
    std::filesystem::path dataFolder_;
    std::vector<std::string> extraArguments_;
    std::unique_ptr<testsupport::AutomatedGame> game_;
};

// A new player's account as the registration screen asks for it.
struct NewAccount {
    std::string userName = "Asha";
    std::string email;
    std::string mobile;
    std::string password = "secret-pass-1";
    std::string referral;
};

// The journeys every end-to-end test starts with, through the window as a player would go.
namespace journey {

// Waits for the splash to end and the main menu to show.
bool ReachMainMenu(PlayerClient& client);
// From the main menu: the login prompt of a feature that needs an account, then the registration screen's
// login sub-screen.
bool OpenLogin(PlayerClient& client);
// From the main menu: the registration sub-screen.
bool OpenRegistration(PlayerClient& client);
// Fills the registration sub-screen (ticking the terms) and submits it.
void SubmitRegistration(PlayerClient& client, const NewAccount& account, bool acceptTerms = true);
// Types the OTP the back end shows for the number and submits it.
bool ConfirmOtp(PlayerClient& client, const BackEnd& backEnd, const std::string& mobile);
// Fills the login sub-screen and submits it.
void SubmitLogin(PlayerClient& client, const std::string& mobile, const std::string& password);
// A new player from the main menu to the main menu logged in: registration, OTP from the dev page, login.
// An empty text on success, else what went wrong.
std::string RegisterAndLogIn(PlayerClient& client, const BackEnd& backEnd, const NewAccount& account);
// The user id of an account, from `quilla-server admin users`; empty when not found.
std::string UserIdOf(const BackEnd& backEnd, const std::string& mobile);

}  // namespace journey
