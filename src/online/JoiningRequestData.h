#pragma once

#include "core/MatchDetails.h"
#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"

#include <string>

// The body of "joinRoom": the fresh online match the player chose, as the server seats him.
struct JoiningRequestData {
    std::string userId;
    std::string roomId;
    std::string players;
    std::string color;
    std::string type;
    std::string gameMode;
    std::string value;
    std::string isFree;
    std::string playerType;
    // The player's share of the table's dice (docs/dice.md); sent only when set.
    std::string clientSeed;

    static JoiningRequestData Create(const PlayerPersonalDetails& player, const MatchDetails& match);
    platform::Json ToJson() const;
};
