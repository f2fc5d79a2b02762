#pragma once

#include <optional>
#include <vector>

class PlayerScript;

// Where the choices of the computer seats come from when they are prepared in advance (a test or a replay
// of a reported match) instead of the computer opponent. Nothing means: the computer opponent chooses.
class TokenChoiceSource {
public:
    virtual ~TokenChoiceSource() = default;
    // `offeredTokenIds`: the seat's tokens that may move with its roll, in id order, never empty.
    virtual std::optional<int> NextChoice(const PlayerScript& player, const std::vector<int>& offeredTokenIds) = 0;
};
