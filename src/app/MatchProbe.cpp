#include "app/MatchProbe.h"

#include "core/GlobalGameManager.h"
#include "match/DiceScript.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "online/OnlineMatchEntry.h"
#include "online/SocketController.h"
#include "platform/Node.h"
#include "screens/InGameUiManager.h"

using platform::Json;

namespace {

Json Error(const std::string& message) { return Json{{"ok", false}, {"error", message}}; }

Json SeatOf(const PlayerScript& player) {
    Json tokens = Json::array();
    Json offered = Json::array();
    bool isMoving = false;
    for (const TokenScript* token : player.GetAllTokens()) {
        if (!token) continue;
        tokens.push_back(token->GetCurrentPos());
        isMoving = isMoving || token->IsTokenMoving();
        if (token->IsActive()) {
            const platform::Node* picture = token->GetNode().Find("Token");
            offered.push_back(
                Json{{"tokenId", token->GetTokenId()}, {"path", (picture ? *picture : token->GetNode()).Path()}});
        }
    }
    Json seat{{"seat", player.SeatIndex()},  {"userId", player.GetPlayerData().userId},
              {"isMe", player.IsMe()},       {"isLeft", player.IsLeft()},
              {"tokens", std::move(tokens)}, {"isMoving", isMoving}};
    if (!player.IsMe()) return seat;
    const DiceScript* dice = player.GetDice();
    seat["canRoll"] = dice && dice->IsDiceRollAvailable() && dice->GetNode().IsActiveInHierarchy();
    if (dice) seat["dicePath"] = dice->GetNode().Path();
    seat["offered"] = std::move(offered);
    return seat;
}

}  // namespace

Json MatchProbe::Describe() {
    InGameManager* manager = InGameManager::instance;
    if (!manager || !GlobalGameManager::instance || GlobalGameManager::instance->GetSceneName() != GameScenes::InGame)
        return Json{{"ok", true}, {"inMatch", false}};
    Json seats = Json::array();
    for (const PlayerScript* player : manager->GetAllPlayers()) {
        if (player) seats.push_back(SeatOf(*player));
    }
    const MatchDetails& match = GlobalGameManager::instance->GetMatchDetails();
    Json winners = Json::array();
    for (const std::string& id : match.winnersList) winners.push_back(id);
    InGameUiManager* ui = InGameUiManager::instance;
    return Json{{"ok", true},
                {"inMatch", true},
                {"seated", manager->isBoardInitialised},
                {"socketState", SocketController::instance
                                    ? std::string(SocketStateName(SocketController::instance->GetSocketState()))
                                    : std::string()},
                {"tableId", match.tableId},
                {"boardCovered", ui && ui->GameHidePanel() && ui->GameHidePanel()->IsActiveInHierarchy()},
                {"result", ui && ui->IsScreenActive(InGameScreens::WinnerScreen)},
                {"winners", std::move(winners)},
                {"seats", std::move(seats)}};
}

namespace {

std::optional<BoardColors> ColorNamed(const std::string& name) {
    for (int number = 0; number < 4; ++number) {
        std::optional<BoardColors> color = BoardColorFromNumber(number);
        if (color && BoardColorName(*color) == name) return color;
    }
    return std::nullopt;
}

}  // namespace

Json MatchProbe::EnterOnlineMatch(const Json& choice) {
    if (!choice.is_object()) return Error("enterOnlineMatch takes an object");
    try {
        return EnterChecked(choice);
    } catch (const Json::exception& wrongType) {
        return Error(std::string("enterOnlineMatch: ") + wrongType.what());
    }
}

Json MatchProbe::EnterChecked(const Json& choice) {
    OnlineMatchChoice settled;
    settled.roomId = choice.value("roomId", "");
    settled.numberOfPlayers = choice.value("players", 2);
    std::optional<BoardColors> color = ColorNamed(choice.value("color", "BLUE"));
    if (!color) return Error("unknown colour");
    settled.color = *color;
    settled.entryAmount = choice.value("entry", "0");
    settled.winnigAmount = choice.value("prize", "0");
    settled.isQuickMode = choice.value("quick", false);
    if (choice.value("friends", false)) settled.gameMode = GameMode::PlAY_WITH_FRIENDS;
    if (!OnlineMatchEntry::Enter(settled)) return Error("the match scene could not be loaded");
    return Json{{"ok", true}};
}
