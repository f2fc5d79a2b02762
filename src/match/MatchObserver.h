#pragma once

#include "core/GameEnums.h"

class PlayerScript;

// Told what happens in a match, for whoever keeps figures about it (the simulation, tests). It changes
// nothing in the match.
class MatchObserver {
public:
    virtual ~MatchObserver() = default;
    virtual void OnTurnStarted(const PlayerScript& player) = 0;
    virtual void OnDiceRolled(const PlayerScript& player, DiceNumber diceNumber) = 0;
    // Enough seats have finished: the result screen opens two seconds later.
    virtual void OnMatchDecided() = 0;
};
