#pragma once

#include "BackEnd.h"
#include "PlayerClient.h"
#include "platform/Json.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Players of one online table, each a headless game driven through its automation interface as a person
// would play: he taps his dice when it may roll and one of his offered tokens when he has a choice. Their
// clocks run a few times faster than the back end's, so that a whole match takes minutes, while every
// time-out of the game still outlasts the back end's answers on loopback.
class OnlineTable {
public:
    struct Player {
        std::unique_ptr<PlayerClient> client;
        std::string userId;
        std::string mobile;
        std::string name;
        std::vector<std::string> warnings;  // the warnings and errors it logged
        std::deque<std::string> logTail;    // its last log lines of every level, for a person to read on failure
        std::vector<std::string> log;       // every line it logged, kept in a file when the test fails
        platform::Json lastMatch;           // its last {"match":true} answer
        int taps = 0;
        int retries = 0;        // "Retry" pressed after a failed reconnect
        int resentPlays = 0;    // rolls and moves its game sent again after a reconnect, as it logged them
        bool isPlaying = true;  // false once the test took him out of the match (killed, say)
    };
    struct Wallet {
        std::string main;
        std::string win;
        std::string bonus;
    };

    OnlineTable(BackEnd& backEnd, std::filesystem::path folder) : backEnd_(backEnd), folder_(std::move(folder)) {}

    // A new player registered through the window and credited `deposit` rupees on the main wallet by the
    // operator, back at the main menu after a restart that shows the balance; "" on success, else what went
    // wrong.
    std::string AddPlayer(const std::string& name, const std::string& mobile, const std::string& deposit = "100",
                          std::vector<std::string> clientArguments = {});
    // A player whose game another journey brought to the table (a private room, say) plays on here.
    void Adopt(std::unique_ptr<PlayerClient> client, const std::string& name, const std::string& userId);
    Player& At(std::size_t index) { return players_[index]; }
    std::size_t Size() const { return players_.size(); }

    // What a player picks on the selection screen: Classic ("online") or Quick ("quick_play"), his colour
    // (0 BLUE to 3 RED), 2 to 4 players, the room as the times "Next" is pressed from the first, and the fee
    // he must see there.
    struct Choice {
        std::string menuButton = "online";
        int color = 0;
        int players = 2;
        int nextRooms = 0;
        std::string entry = "10";
    };
    static Choice Classic(int players, int color = 0, int nextRooms = 0, const std::string& entry = "10") {
        return Choice{"online", color, players, nextRooms, entry};
    }
    static Choice Quick(int players, int color = 0) { return Choice{"quick_play", color, players, 0, "10"}; }
    // Every player goes into the room through the selection screen, one after the other; "" when all are in
    // the match scene, else what went wrong.
    std::string EnterRoom(const Choice& choice);
    std::string Enter(Player& player, const Choice& choice);

    // Plays until every player still in the game shows the result, or the bound passes. `everyRound` runs
    // once a round (after every player had his turn at the controls); it may kill or restart players, and
    // ends the playing early by returning true.
    bool PlayToEnd(std::chrono::seconds bound, const std::function<bool(int round)>& everyRound = nullptr);
    // quilla-server's flags for whole matches at a quick pace: a waiting table starts with computers after
    // `tableWaitSeconds` (a full one at once), computers act within a quarter second, and the next turn
    // follows a move after 300 ms.
    static std::vector<std::string> QuickPace(int tableWaitSeconds) {
        return {"--table-wait", std::to_string(tableWaitSeconds), "--bot-delay", "150", "--turn-pause", "300"};
    }

    // Lets every player's game run side by side, without playing, until the condition holds for each; false
    // when the bound passed first.
    bool WaitForAll(const std::function<bool(Player&)>& condition, std::chrono::seconds bound);
    // Every player sits at his seated, uncovered board.
    bool WaitUntilSeated(std::chrono::seconds bound = std::chrono::seconds(30));
    // One round of looking and tapping for one player; true when he shows the result.
    bool PlayRound(Player& player);
    void CollectLogs(Player& player);
    // With QUILLA_SCREENSHOT_DIR set, the player's screen as a picture in that folder, for a person to look at.
    static void Snap(PlayerClient& client, const std::string& name);
    // The match scene's pop-up, found through its layer (the seat panels have chat bubbles called "Message"):
    // its text, "" when none shows, and a press of its single button or of one of its two.
    static std::string MatchMessageText(PlayerClient& client);
    static bool PressMatchMessageButton(PlayerClient& client, const std::string& button);
    // Kills the player's game (SIGKILL) and starts it again on the same data folder; he no longer plays.
    void KillAndRestart(Player& player);

    // The warnings a player's game logged because its board, at rest, differed from the server's report: a
    // move it played differently.
    static std::vector<std::string> BoardDifferences(const Player& player);
    static std::string Joined(const std::vector<std::string>& lines);
    // A player's warnings and the last lines of his log, which tell a person why his match went wrong.
    static std::string Diagnosis(const Player& player);
    // Writes every player's whole log (collecting what is still in his game) and the back end's into a new
    // folder under the system's temporary folder, which outlives the test; its path, "" when it could not be made.
    std::string KeepLogs();
    static constexpr std::size_t LogTailLines = 60;
    // The board a player's device shows: token positions by user id.
    static std::map<std::string, std::vector<int>> BoardOf(const platform::Json& match);
    // What `quilla-server admin users` says of the account.
    Wallet WalletOf(const std::string& userId) const;

    // Game seconds let pass per round, with a real pause of RoundRealPause: four times real time by default.
    // A table whose connections are cut and slowed runs in step with real time, so that the game's reconnect
    // waits are the lengths they are on a phone.
    void SetRoundGameSeconds(double seconds) { roundGameSeconds_ = seconds; }
    static constexpr std::chrono::milliseconds RoundRealPause{20};

private:
    BackEnd& backEnd_;
    std::filesystem::path folder_;
    std::vector<Player> players_;
    double roundGameSeconds_ = 0.08;
};
