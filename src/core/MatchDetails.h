#pragma once

#include "core/GameEnums.h"
#include "platform/Json.h"

#include <string>
#include <vector>

// One participant of a match. Pictures are not part of the record: they live in the match's picture cache.
struct PlayerDetails {
    std::string userId;
    std::string userName;
    BoardColors boardColor = BoardColors::BLUE;
    bool isPlayerLeft = false;
    int playerLife = 0;
    bool isBotPlayer = false;

    platform::Json ToJson() const;
};

// The current (or last) match.
struct MatchDetails {
    std::string roomId;
    std::string tableId;
    std::vector<PlayerDetails> playerDetails;
    BoardColors userChoosenColor = BoardColors::BLUE;
    int numberOfPlayers = 2;
    std::string entryAmount = "0";
    std::string winnigAmount = "0";
    std::vector<std::string> winnersList;
    bool isQuickMode = false;
    bool isRoomCreator = false;
    GameMode gameMode = GameMode::OFFLINE;

    platform::Json ToJson() const;
};
