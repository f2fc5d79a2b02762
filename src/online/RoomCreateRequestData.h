#pragma once

#include "core/MatchDetails.h"
#include "platform/Json.h"

#include <optional>
#include <string>

// The body of "createPrivateRoom". The room id is unset (null) when the room list named no private room.
struct RoomCreateRequestData {
    std::string players;
    std::string gameMode;
    std::string betValue;
    std::optional<std::string> roomId;
    std::string isFree;
    std::string playerType;
    // The player's share of the table's dice (docs/dice.md); sent only when set.
    std::string clientSeed;

    static RoomCreateRequestData Create(const MatchDetails& match);
    platform::Json ToJson() const;
};
