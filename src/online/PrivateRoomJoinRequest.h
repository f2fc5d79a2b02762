#pragma once

#include "core/MatchDetails.h"
#include "core/PlayerPersonalDetails.h"
#include "platform/Json.h"

#include <string>

// The body of "joinPrivateRoom": the player takes a seat at the private table of the room code.
struct PrivateRoomJoinRequest {
    std::string userId;
    std::string roomId;
    std::string players;
    std::string color;
    std::string type;
    std::string gameMode;
    std::string value;
    std::string tableId;
    std::string isFree;
    std::string playerType;
    // The player's share of the table's dice (docs/dice.md); sent only when set.
    std::string clientSeed;

    static PrivateRoomJoinRequest Create(const PlayerPersonalDetails& player, const MatchDetails& match,
                                         const std::string& roomCode);
    platform::Json ToJson() const;
};
