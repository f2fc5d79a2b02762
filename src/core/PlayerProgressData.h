#pragma once

#include "core/GameEnums.h"
#include "platform/Json.h"

#include <array>
#include <string>

// The player's picture choice and match counters, winMatches[GameMode][MatchCounters].
struct PlayerProgressData {
    std::string profilePicture = "user";
    std::string socialId;
    std::array<std::array<int, MatchCounterCount>, GameModeCount> winMatches{};

    int& Counter(GameMode mode, MatchCounters counter) { return winMatches[ToNumber(mode)][ToNumber(counter)]; }
    int Counter(GameMode mode, MatchCounters counter) const { return winMatches[ToNumber(mode)][ToNumber(counter)]; }
    // winMatches is written as a flat array of 16 integers in row order.
    platform::Json ToJson() const;
};
