/*
 * Turns the game's JSON automation commands into what a person does: looking at a node by its
 * path, tapping, typing and waiting. Every command goes through Send to the game process behind
 * game_; the questions about the screen rest on Dump, and the bounded waits on WaitUntil. The
 * journey functions chain these into registration and login, taking the OTP and the user ids from
 * the back end. Their order is fixed, since each expects the screen that the one before it left.
 */
#include "PlayerClient.h"

#include <sstream>
#include <thread>

using platform::Json;

namespace {

// Game time let pass per poll: with a real pause of the same length between polls the game's clock keeps
// step with the back end's, so no time-out of the game runs ahead of real answers.
constexpr double PollSeconds = 0.02;

}  // namespace

PlayerClient::PlayerClient(const BackEnd& backEnd, std::filesystem::path dataFolder,
                           std::vector<std::string> extraArguments)
    : backEnd_(backEnd), dataFolder_(std::move(dataFolder)), extraArguments_(std::move(extraArguments)) {
    // Created in the body because Arguments() reads the members that the initialisers set.
    game_ = std::make_unique<testsupport::AutomatedGame>(QUILLA_LUDO_PROGRAM, dataFolder_, Arguments());
}

// Built anew at each start, so a restarted game gets the settings the back end gives at that
// moment.
std::vector<std::string> PlayerClient::Arguments() const {
    std::vector<std::string> arguments = backEnd_.ClientSettings();
    // No browser opens during a test: the opener is a program that does nothing.
    arguments.insert(arguments.end(), {"--set", "BROWSER=true"});
    arguments.insert(arguments.end(), extraArguments_.begin(), extraArguments_.end());
    return arguments;
}

// Takes a finished line of JSON. Callers wrap their literals in std::string because a bare literal
// would convert to Json as well.
Json PlayerClient::Send(const std::string& line) { return game_->Send(line); }

Json PlayerClient::Send(const Json& command) { return game_->Send(platform::WriteJson(command)); }

// A failed answer gives a null Json. Callers check is_object() first, because value() throws on
// anything but an object.
Json PlayerClient::Dump(const std::string& path) {
    Json answer = Send(Json{{"dump", path}});
    return answer.value("ok", false) ? answer["node"] : Json();
}

bool PlayerClient::Showing(const std::string& path) {
    Json node = Dump(path);
    return node.is_object() && node.value("active", false);
}

// Gives "" both for a missing node and for an empty text, and reads inactive nodes too; use
// Showing() where that matters.
std::string PlayerClient::TextOf(const std::string& path) {
    Json node = Dump(path);
    return node.is_object() ? node.value("text", "") : "";
}

std::string PlayerClient::InputOf(const std::string& path) {
    Json node = Dump(path);
    return node.is_object() ? node.value("input", "") : "";
}

bool PlayerClient::Tap(const std::string& path) { return Send(Json{{"tap", path}}).value("ok", false); }

bool PlayerClient::Type(const std::string& path, const std::string& text) {
    return Send(Json{{"type", Json{{"path", path}, {"text", text}}}}).value("ok", false);
}

void PlayerClient::Wait(double seconds) { Send(Json{{"wait", seconds}}); }

// The condition is tried before the deadline is checked, so it runs at least once even with a
// bound of zero. The bound counts real time: five seconds allow about 250 polls of 0.02 s.
bool PlayerClient::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(PollSeconds));
        Wait(PollSeconds);
    }
    return true;
}

bool PlayerClient::WaitForShowing(const std::string& path, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return Showing(path); }, bound);
}

bool PlayerClient::WaitForText(const std::string& path, const std::string& text, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return TextOf(path) == text; }, bound);
}

std::string PlayerClient::MessageText() { return Showing("Message") ? TextOf("Message/Panel/Message") : ""; }

bool PlayerClient::WaitForMessage(const std::string& text, std::chrono::milliseconds bound) {
    return WaitUntil([&] { return MessageText() == text; }, bound);
}

bool PlayerClient::PressMessageButton(const std::string& button) {
    std::string path = button == "Ok" ? "Message/Panel/Single/Ok" : "Message/Panel/Dual/" + button;
    // The pop-up's buttons answer once the screen manager's lock has let go.
    return WaitUntil([&] { return Tap(path); }, std::chrono::seconds(5));
}

std::vector<std::string> PlayerClient::Logs() {
    std::vector<std::string> lines;
    Json answer = Send(std::string(R"({"logs":true})"));
    for (const Json& line : answer.value("lines", Json::array())) lines.push_back(line.get<std::string>());
    return lines;
}

// The result is -1 when the process yields no exit status.
int PlayerClient::Quit() {
    Send(std::string(R"({"quit":true})"));
    return game_->Process().Wait().value_or(-1);
}

// Quit() waits for the old process to end, so that two games never share the data folder. The old
// game object is replaced, so references obtained from it end here.
void PlayerClient::Restart() {
    Quit();
    game_ = std::make_unique<testsupport::AutomatedGame>(QUILLA_LUDO_PROGRAM, dataFolder_, Arguments());
}

namespace journey {

// OpenLogin taps its first button once, without trying again, so the lock must have run out by the
// time this returns.
bool ReachMainMenu(PlayerClient& client) {
    if (!client.WaitForShowing("MainMenu/Buttons/online")) return false;
    // The menu locks its buttons for a moment as it opens.
    client.Wait(0.6);
    return true;
}

// Needs the main menu with nobody logged in, since it waits for the request to log in that the
// profile button brings up.
bool OpenLogin(PlayerClient& client) {
    if (!client.Tap("MainMenu/Buttons/profile")) return false;
    if (!client.WaitForMessage("Please login to continue.", std::chrono::seconds(5))) return false;
    if (!client.PressMessageButton("Yes")) return false;
    return client.WaitForShowing("Registration/SubScreens/Login/Bg/Mobile", std::chrono::seconds(5));
}

bool OpenRegistration(PlayerClient& client) {
    if (!OpenLogin(client)) return false;
    client.Wait(0.6);
    if (!client.WaitUntil([&] { return client.Tap("Registration/SubScreens/Login/Register"); },
                          std::chrono::seconds(5)))
        return false;
    return client.WaitForShowing("Registration/SubScreens/Registration/Bg/UserName", std::chrono::seconds(5));
}

// Reports nothing: a field not filled or a submit not accepted comes to light in the next step,
// when the OTP screen fails to show.
void SubmitRegistration(PlayerClient& client, const NewAccount& account, bool acceptTerms) {
    const std::string bg = "Registration/SubScreens/Registration/Bg/";
    client.Type(bg + "UserName", account.userName);
    client.Type(bg + "Emailid", account.email);
    client.Type(bg + "MobileNo", account.mobile);
    client.Type(bg + "Password", account.password);
    client.Type(bg + "Refer", account.referral);
    client.Wait(0.6);
    const std::string tick = "Registration/SubScreens/Registration/Terms/Active";
    // Taps only when the tick differs from what is wanted: wanted but hidden taps the terms, shown
    // but unwanted taps the tick itself, and otherwise a tap would reverse the right state.
    if (acceptTerms != client.Showing(tick)) {
        client.Tap(acceptTerms ? "Registration/SubScreens/Registration/Terms" : tick);
        client.Wait(0.6);
    }
    client.WaitUntil([&] { return client.Tap("Registration/SubScreens/Registration/Submit"); },
                     std::chrono::seconds(5));
}

// Waits for the OTP screen before asking the back end, which is asked just once. True means that
// the submit button took the tap, not that the code was accepted; RegisterAndLogIn learns that
// from the name on the main menu.
bool ConfirmOtp(PlayerClient& client, const BackEnd& backEnd, const std::string& mobile) {
    const std::string otpScreen = "Registration/SubScreens/OTP_Verification/";
    if (!client.WaitForShowing(otpScreen + "Otp")) return false;
    std::string otp = backEnd.OtpSentTo(mobile);
    if (otp.empty()) return false;
    client.Type(otpScreen + "Otp", otp);
    client.Wait(0.6);
    return client.WaitUntil([&] { return client.Tap(otpScreen + "Submit"); }, std::chrono::seconds(5));
}

// Gives no result, so the caller has to wait for the screen or message it expects.
void SubmitLogin(PlayerClient& client, const std::string& mobile, const std::string& password) {
    const std::string bg = "Registration/SubScreens/Login/Bg/";
    client.Type(bg + "Mobile", mobile);
    client.Type(bg + "Password", password);
    client.Wait(0.6);
    client.WaitUntil([&] { return client.Tap("Registration/SubScreens/Login/Submit"); }, std::chrono::seconds(5));
}

// Returns "" on success, else the first step that failed, with the pop-up's text where it may tell
// why. The last check needs the menu to show exactly account.userName.
std::string RegisterAndLogIn(PlayerClient& client, const BackEnd& backEnd, const NewAccount& account) {
    if (!ReachMainMenu(client)) return "the main menu never showed";
    if (!OpenRegistration(client)) return "the registration sub-screen did not open";
    SubmitRegistration(client, account);
    if (!ConfirmOtp(client, backEnd, account.mobile))
        return "no OTP sub-screen or no OTP for " + account.mobile + " (message: " + client.MessageText() + ")";
    if (!client.WaitForText("MainMenu/Header/UserName", account.userName))
        return "the main menu did not show the player's name (message: " + client.MessageText() + ")";
    return "";
}

// Reads only the first three tab-separated cells and returns the id of the first row with this
// number, or "" if there is none. The number must not be empty, since a row with fewer cells
// leaves its own empty and would match.
std::string UserIdOf(const BackEnd& backEnd, const std::string& mobile) {
    std::istringstream rows(backEnd.Admin({"users"}).output);
    std::string row;
    while (std::getline(rows, row)) {
        std::istringstream cells(row);
        std::string id, name, number;
        std::getline(cells, id, '\t');
        std::getline(cells, name, '\t');
        std::getline(cells, number, '\t');
        if (number == mobile) return id;
    }
    return {};
}

}  // namespace journey
