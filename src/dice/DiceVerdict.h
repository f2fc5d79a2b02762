#pragma once

#include <string>

namespace dice {

// The outcome of checking a table's dice, in words a player reads.
struct DiceVerdict {
    bool isVerified = false;
    int rollsChecked = 0;
    // What failed first, when something did.
    std::string failure;

    static DiceVerdict Verified(int rolls) { return {true, rolls, ""}; }
    // "Dice not verified: " and why.
    static DiceVerdict Failed(const std::string& why) { return {false, 0, "Dice not verified: " + why}; }

    // "Dice verified: N rolls", or the failure.
    std::string Text() const {
        return isVerified ? "Dice verified: " + std::to_string(rollsChecked) + " rolls" : failure;
    }
};

}  // namespace dice
