/*
 * Reads the live match scene into one JSON object and changes nothing in it. Describe first makes
 * sure a match is on show, then has SeatOf build an object for each player, which takes its lives
 * and chat line from the seat's nodes through LivesShown and BubbleText. GiftsFlying adds what
 * moves over the board. Nothing is kept between calls, so every answer is a fresh snapshot.
 */
#include "app/MatchProbe.h"

#include "core/GlobalGameManager.h"
#include "match/DiceScript.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "online/SocketController.h"
#include "platform/Image.h"
#include "platform/Node.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"

using platform::Json;

namespace {

// The lives the seat's panel shows: its full-life pictures.
int LivesShown(const PlayerScript& player) {
    const platform::Node* panel = player.GetPlayerUI();
    const platform::Node* lives = panel ? panel->Find("Life_Container") : nullptr;
    // A seat without a panel or life container reports 0, just like one that shows no full life.
    if (!lives) return 0;
    int full = 0;
    for (const auto& life : lives->Children()) {
        const platform::Image* picture = life->GetComponent<platform::Image>();
        // Pictures are told apart by name alone: three children of which two carry "Life/Full"
        // give 2, and renaming that picture would make every count 0.
        if (picture && picture->GetPicture() && picture->GetPicture()->name == "Life/Full") ++full;
    }
    return full;
}

// The chat line the seat's bubble shows, "" while it is hidden.
std::string BubbleText(const PlayerScript& player) {
    const platform::Node* bubble = player.GetMessagePopUp();
    if (!bubble || !bubble->IsActiveInHierarchy() || bubble->ChildCount() == 0) return "";
    // The line is read from the first child, so putting another node before it would change or
    // empty the answer.
    const platform::Text* text = bubble->Child(0).GetComponent<platform::Text>();
    return text ? text->GetText() : "";
}

// The gifts flying over the board now, by picture.
Json GiftsFlying() {
    Json gifts = Json::array();
    InGameUiManager* ui = InGameUiManager::instance;
    const platform::Node* layer = ui ? ui->LayerNode(ScreenLayers::Layer2) : nullptr;
    if (!layer) return gifts;
    for (const auto& child : layer->Children()) {
        const platform::Image* picture = child->GetComponent<platform::Image>();
        if (child->Name() == "Gift" && picture && picture->GetPicture()) gifts.push_back(picture->GetPicture()->name);
    }
    return gifts;
}

// Describes one seat. Readers must allow for missing keys: panelPath is there only when the seat
// has a panel, canRoll and offered only for the user's own seat, and dicePath only when that seat
// also has dice.
Json SeatOf(const PlayerScript& player) {
    Json tokens = Json::array();
    Json offered = Json::array();
    bool isMoving = false;
    for (const TokenScript* token : player.GetAllTokens()) {
        // Skipping a null token closes the gap: with the second of four missing, the third token's
        // position stands at index 1.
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
              {"tokens", std::move(tokens)}, {"isMoving", isMoving},
              {"lives", LivesShown(player)}, {"bubble", BubbleText(player)}};
    if (const platform::Node* panel = player.GetPlayerUI()) seat["panelPath"] = panel->Path();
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
    // Being outside a match is a normal answer, so ok stays true and only inMatch tells the
    // difference.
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
                {"giftsFlying", GiftsFlying()},
                {"seats", std::move(seats)}};
}
