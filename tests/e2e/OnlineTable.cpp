#include "OnlineTable.h"

#include <csignal>
#include <sstream>
#include <thread>

using platform::Json;

std::string OnlineTable::AddPlayer(const std::string& name, const std::string& mobile, const std::string& deposit) {
    Player player;
    player.name = name;
    player.mobile = mobile;
    player.client = std::make_unique<PlayerClient>(backEnd_, folder_ / mobile);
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
    players_.push_back(std::move(player));
    return "";
}

bool OnlineTable::Enter(Player& player, const Json& choice) {
    // The main menu locks its buttons for a moment after any screen change; the room selection would only
    // send the player once he could press again.
    player.client->Wait(0.6);
    Json answer = player.client->Send(Json{{"enterOnlineMatch", choice}});
    return answer.value("ok", false);
}

std::string OnlineTable::EnterRoom(const Json& choice) {
    for (Player& player : players_) {
        if (!Enter(player, choice)) return player.name + " could not enter the room";
    }
    return "";
}

bool OnlineTable::PlayRound(Player& player) {
    PlayerClient& client = *player.client;
    Json match = client.Send(std::string(R"({"match":true})"));
    if (!match.value("ok", false)) return false;
    player.lastMatch = match;
    if (match.value("result", false)) return true;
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

void OnlineTable::CollectLogs(Player& player) {
    for (const std::string& line : player.client->Logs()) {
        if (line.rfind("warning:", 0) == 0 || line.rfind("error:", 0) == 0) player.warnings.push_back(line);
    }
}

bool OnlineTable::PlayToEnd(std::chrono::seconds bound, const std::function<void(int round)>& everyRound) {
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
            if (player.isPlaying) player.client->Wait(RoundGameSeconds);
        }
        if (round % 25 == 0) {
            for (Player& player : players_) CollectLogs(player);
        }
        if (everyRound) everyRound(round);
    }
    for (Player& player : players_) CollectLogs(player);
    return false;
}

void OnlineTable::KillAndRestart(Player& player) {
    player.client->Process().Kill(SIGKILL);
    player.client->Restart();
    player.isPlaying = false;
}

std::map<std::string, std::vector<int>> OnlineTable::BoardOf(const Json& match) {
    std::map<std::string, std::vector<int>> board;
    for (const Json& seat : match.value("seats", Json::array())) {
        if (seat.value("isLeft", false)) continue;
        board[seat.value("userId", "")] = seat.value("tokens", std::vector<int>{});
    }
    return board;
}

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
