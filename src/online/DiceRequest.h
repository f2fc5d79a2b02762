#pragma once

#include "platform/Json.h"

#include <cstdint>
#include <string>

// The body of "diceRoll": the face the user rolled, 1 to 6.
struct DiceRequest {
    std::string isTest;
    std::int32_t diceNumber = 1;
    std::string tableId;
    std::string userId;
    std::string playerType;

    // From the zero-based DiceNumber value the dice passes (ONE = 0 gives 1).
    static DiceRequest Create(int numberToGenerate, const std::string& tableId, const std::string& userId);
    platform::Json ToJson() const;
};
