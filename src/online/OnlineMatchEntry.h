#pragma once

#include "core/GameEnums.h"
#include "core/MatchDetails.h"

#include <string>

// What the room selection (or a private room) settles for an online match.
struct OnlineMatchChoice {
    GameMode gameMode = GameMode::ONLINE;
    std::string roomId;
    int numberOfPlayers = 2;
    BoardColors color = BoardColors::BLUE;
    std::string entryAmount = "0";
    std::string winnigAmount = "0";
    bool isQuickMode = false;
    bool isRoomCreator = false;
};

// The one way from a settled choice into the match scene of an online match: the match record is filled
// and stored, then the match scene loads and its game-server client joins the room.
class OnlineMatchEntry {
public:
    static void Fill(MatchDetails& matchDetails, const OnlineMatchChoice& choice);
    // False when there is no application state or the match scene cannot be built (logged).
    [[nodiscard]] static bool Enter(const OnlineMatchChoice& choice);
};
