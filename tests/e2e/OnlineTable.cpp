/*
 * Runs several headless game clients through one online match and gathers the evidence a test
 * needs to judge it. Players come to the table through AddPlayer or Adopt, and EnterRoom then
 * takes them one after the other from the main menu into the match scene. PlayToEnd and WaitForAll
 * go round the players still marked as playing, look at each game's JSON answer, then give each of
 * those games a slice of game time. CollectLogs moves the games' output into the Player records,
 * which BoardDifferences and Diagnosis read, so these two show only what was collected before.
 */
#include "OnlineTable.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using platform::Json;

// The order matters: the credit needs the user id, which exists only after the registration. The
// player joins the table as the last step, so after a failure his client is destroyed with the
// local record, while an account already made stays on the back end. The mobile number names the
// data folder, so it must differ between players.
std::string OnlineTable::AddPlayer(const std::string& name, const std::string& mobile, const std::string& deposit,
                                   std::vector<std::string> clientArguments) {
    Player player;
    player.name = name;
    player.mobile = mobile;
    player.client = std::make_unique<PlayerClient>(backEnd_, folder_ / mobile, std::move(clientArguments));
    NewAccount account;
    account.userName = name;
    account.email = name + "@example.com";
    account.mobile = mobile;
    std::string failure = journey::RegisterAndLogIn(*player.client, backEnd_, account);
    if (!failure.empty()) return name + ": " + failure;
    player.userId = journey::UserIdOf(backEnd_, mobile);
    if (player.userId.empty()) return name + ": no account for " + mobile;
    BackEnd::AdminResult credit = backEnd_.Admin({"credit", player.userId, "main", deposit, "test deposit"});
    if (credit.exitCode != 0) return name + ": the credit failed: " + credit.output;
    // The game learns the new balance when it logs in again at start.
    player.client->Restart();
    if (!journey::ReachMainMenu(*player.client)) return name + ": no main menu after the restart";
    // Growing the vector can move the players, so a reference taken from At() must not be kept
    // across another AddPlayer or Adopt.
    players_.push_back(std::move(player));
    return "";
}

void OnlineTable::Adopt(std::unique_ptr<PlayerClient> client, const std::string& name, const std::string& userId) {
    Player player;
    player.client = std::move(client);
    player.name = name;
    player.userId = userId;
    players_.push_back(std::move(player));
}

namespace {

// A tap once the screens' half-second button lock, taken by every screen that opened, has run out.
bool Press(PlayerClient& client, const std::string& path) {
    client.Wait(0.7);
    return client.Tap(path);
}

}  // namespace

// Each step waits for the screen the one before it opens, and the first failure ends the walk with
// the player's name and the step that failed. The player must be at the main menu.
std::string OnlineTable::Enter(Player& player, const Choice& choice) {
    PlayerClient& client = *player.client;
    const std::string selection = "ColorSelection/";
    const std::string rooms = "RoomSelection/";
    if (!Press(client, "MainMenu/Buttons/" + choice.menuButton)) return player.name + ": no " + choice.menuButton;
    if (!client.WaitForShowing(selection + "continue")) return player.name + ": no colour selection";
    // Showing() is also false for a node that does not exist, so a loading screen already removed
    // counts as gone.
    if (!client.WaitUntil([&] { return !client.Showing("LoadingScreen"); })) return player.name + ": rooms never came";
    if (!Press(client, selection + "Colors/" + std::to_string(choice.color))) return player.name + ": no colour";
    if (!Press(client, selection + "continue")) return player.name + ": no continue";
    if (!client.WaitForShowing("PlayerSelection/Players")) return player.name + ": no player count";
    // The count already chosen is the one button that no longer answers.
    const std::string count = "PlayerSelection/Players/" + std::to_string(choice.players - 2);
    // A press that fails is accepted only if the button says it is not interactable; a button
    // without that field counts as a failure.
    if (!Press(client, count) && client.Dump(count).value("interactable", true))
        return player.name + ": no count of " + std::to_string(choice.players);
    for (int next = 0; next < choice.nextRooms; ++next) {
        if (!Press(client, rooms + "Next")) return player.name + ": no next room";
    }
    client.Wait(0.6);
    // The fee tells whether the presses of "Next" ended at the intended room, before "Play"
    // commits the player to it. It is compared as text, so "10" and "10.0" would differ.
    if (client.TextOf(rooms + "Entry/Text") != choice.entry)
        return player.name + ": the room shows the fee " + client.TextOf(rooms + "Entry/Text");
    if (!Press(client, rooms + "Play")) return player.name + ": no play";
    bool isInMatch =
        client.WaitUntil([&] { return client.Send(std::string(R"({"match":true})")).value("inMatch", false); });
    return isInMatch ? "" : player.name + ": no match scene (" + client.MessageText() + ")";
}

// Stops at the first player who fails and leaves those before him in the match. While one player
// enters, the others get no wait command from here.
std::string OnlineTable::EnterRoom(const Choice& choice) {
    for (Player& player : players_) {
        std::string failure = Enter(player, choice);
        if (!failure.empty()) return failure;
    }
    return "";
}

// Sends at most one dice or token tap per call, then leaves the game to react until the next
// round. False covers everything but a shown result: a failed answer, a covered board, another
// player's turn or a tap just made.
bool OnlineTable::PlayRound(Player& player) {
    PlayerClient& client = *player.client;
    // A person asks for another try when the game gives up reconnecting.
    if (MatchMessageText(client).find("ReConnect Attempt failed") != std::string::npos) {
        PressMatchMessageButton(client, "Yes");
        ++player.retries;
    }
    Json match = client.Send(std::string(R"({"match":true})"));
    // A failed answer returns before the assignment, so lastMatch keeps the last good one.
    if (!match.value("ok", false)) return false;
    player.lastMatch = match;
    // Looked at before the scene and the board, so that a result counts whatever those two fields
    // say.
    if (match.value("result", false)) return true;
    // A missing field reads as "not in the match" or "covered", so an incomplete answer leads to
    // no tap.
    if (!match.value("inMatch", false) || match.value("boardCovered", true)) return false;
    for (const Json& seat : match.value("seats", Json::array())) {
        if (!seat.value("isMe", false)) continue;
        if (seat.value("canRoll", false)) {
            client.Tap(seat.value("dicePath", ""));
            ++player.taps;
            return false;
        }
        const Json& offered = seat.value("offered", Json::array());
        if (offered.empty()) return false;
        // Tokens on one square overlap: a tap that found another token is followed by one on the next.
        const Json& choice = offered[static_cast<std::size_t>(player.taps) % offered.size()];
        client.Tap(choice.value("path", ""));
        ++player.taps;
    }
    return false;
}

// Appends and counts each line it is given, so the totals rely on the game handing out a line only
// once.
void OnlineTable::CollectLogs(Player& player) {
    for (const std::string& line : player.client->Logs()) {
        if (line.rfind("warning:", 0) == 0 || line.rfind("error:", 0) == 0) player.warnings.push_back(line);
        // Both fragments must match the game's own wording; if that log message changes,
        // resentPlays stays at 0.
        if (line.find("SocketController: sending \"") != std::string::npos &&
            line.find("\" again ") != std::string::npos)
            ++player.resentPlays;
        player.log.push_back(line);
        player.logTail.push_back(line);
        if (player.logTail.size() > LogTailLines) player.logTail.pop_front();
    }
}

// Returns true only when all playing players show the result in the same round, which is also the
// case at once when nobody is playing. False means that the bound passed or that everyRound ended
// the playing. Logs are collected on each way out.
bool OnlineTable::PlayToEnd(std::chrono::seconds bound, const std::function<bool(int round)>& everyRound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
        bool isEveryoneDone = true;
        for (Player& player : players_) {
            if (player.isPlaying && !PlayRound(player)) isEveryoneDone = false;
        }
        if (isEveryoneDone) {
            for (Player& player : players_) CollectLogs(player);
            return true;
        }
        std::this_thread::sleep_for(RoundRealPause);
        for (Player& player : players_) {
            if (player.isPlaying) player.client->Wait(roundGameSeconds_);
        }
        // Collects at rounds 0, 25, 50 and so on, which at 0.08 game seconds a round is every 2
        // game seconds. It comes before everyRound, so the callback sees fresh warnings in those
        // rounds.
        if (round % 25 == 0) {
            for (Player& player : players_) CollectLogs(player);
        }
        if (everyRound && everyRound(round)) break;
    }
    for (Player& player : players_) CollectLogs(player);
    return false;
}

// The condition runs for each playing player in every round, even after one has failed it, so what
// it records stays current for all. The bound is checked first: with a bound of zero the condition
// is not tried at all.
bool OnlineTable::WaitForAll(const std::function<bool(Player&)>& condition, std::chrono::seconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        bool isEveryoneThere = true;
        for (Player& player : players_) {
            if (player.isPlaying && !condition(player)) isEveryoneThere = false;
        }
        if (isEveryoneThere) return true;
        std::this_thread::sleep_for(RoundRealPause);
        for (Player& player : players_) {
            if (player.isPlaying) player.client->Wait(roundGameSeconds_);
        }
    }
    return false;
}

bool OnlineTable::WaitUntilSeated(std::chrono::seconds bound) {
    return WaitForAll(
        [](Player& player) {
            // Unlike PlayRound, this stores the answer even when it is a failed one.
            player.lastMatch = player.client->Send(std::string(R"({"match":true})"));
            return player.lastMatch.value("seated", false) && !player.lastMatch.value("boardCovered", true);
        },
        bound);
}

namespace {

const std::string MatchPopUp = "Canvas/Layer3/Message";

}  // namespace

void OnlineTable::Snap(PlayerClient& client, const std::string& name) {
    const char* folder = std::getenv("QUILLA_SCREENSHOT_DIR");
    if (!folder) return;
    client.Send(Json{{"screenshot", std::string(folder) + "/" + name + ".png"}});
}

// TextOf() does not look at whether a node is active, so the check keeps the text of a hidden
// pop-up from being taken for a current message.
std::string OnlineTable::MatchMessageText(PlayerClient& client) {
    return client.Showing(MatchPopUp) ? client.TextOf(MatchPopUp + "/Panel/Message") : "";
}

// "Ok" is the single button, and other names are looked up among the two: "Yes" gives
// Canvas/Layer3/Message/Panel/Dual/Yes. The tap is repeated for up to five seconds until the game
// accepts it.
bool OnlineTable::PressMatchMessageButton(PlayerClient& client, const std::string& button) {
    std::string path = MatchPopUp + (button == "Ok" ? "/Panel/Single/Ok" : "/Panel/Dual/" + button);
    return client.WaitUntil([&] { return client.Tap(path); }, std::chrono::seconds(5));
}

// Restart() begins with Quit(), so the quit command goes to a game already killed, and Send() has
// to cope with that. With isPlaying false the rounds skip him, but CollectLogs still reads the new
// game's lines.
void OnlineTable::KillAndRestart(Player& player) {
    player.client->Process().Kill(SIGKILL);
    player.client->Restart();
    player.isPlaying = false;
}

std::vector<std::string> OnlineTable::BoardDifferences(const Player& player) {
    std::vector<std::string> found;
    for (const std::string& line : player.warnings) {
        if (line.find("the board differs") != std::string::npos) found.push_back(line);
    }
    return found;
}

std::string OnlineTable::Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string OnlineTable::Diagnosis(const Player& player) {
    std::string text = player.name + "'s warnings:\n" + Joined(player.warnings);
    text += player.name + "'s last " + std::to_string(player.logTail.size()) + " log lines:\n";
    for (const std::string& line : player.logTail) text += line + "\n";
    return text;
}

std::string OnlineTable::KeepLogs() {
    for (Player& player : players_) CollectLogs(player);
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-journey-logs-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so from here on pattern holds the real path.
    if (!mkdtemp(pattern.data())) return "";
    const std::filesystem::path folder(pattern);
    for (const Player& player : players_) {
        // The name becomes the file name, so two players of the same name would write to the same
        // file.
        std::ofstream file(folder / (player.name + ".log"));
        for (const std::string& line : player.log) file << line << "\n";
    }
    std::ofstream(folder / "server.log") << backEnd_.Log();
    return pattern;
}

// Seats that were left are skipped. Because the map is ordered by user id, the boards of two
// devices can be compared directly even if they list the seats in a different order.
std::map<std::string, std::vector<int>> OnlineTable::BoardOf(const Json& match) {
    std::map<std::string, std::vector<int>> board;
    for (const Json& seat : match.value("seats", Json::array())) {
        if (seat.value("isLeft", false)) continue;
        board[seat.value("userId", "")] = seat.value("tokens", std::vector<int>{});
    }
    return board;
}

// Amounts stay the text the back end printed. An id that is not found gives three empty strings,
// not zeros.
OnlineTable::Wallet OnlineTable::WalletOf(const std::string& userId) const {
    std::istringstream rows(backEnd_.Admin({"users"}).output);
    std::string row;
    while (std::getline(rows, row)) {
        std::istringstream cells(row);
        std::vector<std::string> columns;
        for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
        // id name mobile email login verified blocked main win bonus
        if (columns.size() >= 10 && columns[0] == userId) return {columns[7], columns[8], columns[9]};
    }
    return {};
}
