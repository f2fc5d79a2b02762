#pragma once

#include "platform/Json.h"

#include <string>

// The body of "userReconnect": asks whether the table still runs and to be seated at it again.
struct ReconnectData {
    std::string userId;
    std::string tableId;
    std::string playerType;
    // The player's share of the table's dice (docs/dice.md); sent only when set.
    std::string clientSeed;

    static ReconnectData Create(const std::string& userId, const std::string& tableId);
    platform::Json ToJson() const;
};
