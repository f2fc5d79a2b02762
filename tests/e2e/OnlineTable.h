#pragma once

#include "BackEnd.h"
#include "PlayerClient.h"
#include "platform/Json.h"

#include <chrono>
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
        platform::Json lastMatch;           // its last {"match":true} answer
        int taps = 0;
        bool isPlaying = true;  // false once the test took him out of the match (killed, say)
    };
    struct Wallet {
        std::string main;
        std::string win;
        std::string bonus;
    };

    OnlineTable(BackEnd& backEnd, std::filesystem::path folder) : backEnd_(backEnd), folder_(std::move(folder)) {}

    // A new player registered through the window and credited `deposit` rupees on the main wallet by the
    // operator; "" on success, else what went wrong.
    std::string AddPlayer(const std::string& name, const std::string& mobile, const std::string& deposit = "100");
    Player& At(std::size_t index) { return players_[index]; }
    std::size_t Size() const { return players_.size(); }

    // Every player enters the room, one after the other, as the room selection would send him.
    std::string EnterRoom(const platform::Json& choice);
    bool Enter(Player& player, const platform::Json& choice);

    // Plays until every player still in the game shows the result, or the bound passes. `everyRound` runs
    // once a round (after every player had his turn at the controls); it may kill or restart players.
    bool PlayToEnd(std::chrono::seconds bound, const std::function<void(int round)>& everyRound = nullptr);
    // One round of looking and tapping for one player; true when he shows the result.
    bool PlayRound(Player& player);
    void CollectLogs(Player& player);
    // Kills the player's game (SIGKILL) and starts it again on the same data folder; he no longer plays.
    void KillAndRestart(Player& player);

    // The board a player's device shows: token positions by user id.
    static std::map<std::string, std::vector<int>> BoardOf(const platform::Json& match);
    // What `quilla-server admin users` says of the account.
    Wallet WalletOf(const std::string& userId) const;

    // Game seconds let pass per round, and the real pause that goes with them.
    static constexpr double RoundGameSeconds = 0.08;
    static constexpr std::chrono::milliseconds RoundRealPause{20};

private:
    BackEnd& backEnd_;
    std::filesystem::path folder_;
    std::vector<Player> players_;
};
