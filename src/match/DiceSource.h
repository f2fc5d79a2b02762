#pragma once

#include "core/GameEnums.h"

#include <optional>

class PlayerScript;

// Where the rolls of a practice match come from when they are prepared in advance (a test or a replay of a
// reported match) instead of drawn from the seats' practice dice. Nothing means: draw as usual.
class DiceSource {
public:
    virtual ~DiceSource() = default;
    virtual std::optional<DiceNumber> NextRoll(const PlayerScript& player) = 0;
};
