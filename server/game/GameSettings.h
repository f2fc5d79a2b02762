#pragma once

#include <chrono>

namespace server::game {

// How tables run. The defaults are the game's; tests and benchmarks shorten the waits.
struct GameSettings {
    using Milliseconds = std::chrono::milliseconds;

    // A public table counts down from this once its first player sits; computer players take the seats
    // still empty when it runs out.
    int tableWaitSeconds = 20;
    // A private table waits this long for its friends from the moment it is created, then gives up.
    int privateWaitSeconds = 180;
    // Seconds per turn, roll and move together; the client's own turn timer shows the same 20.
    int turnSeconds = 20;
    // Turns a player may let run out; the last one takes him out of the match.
    int lives = 3;
    // A computer player rolls after a random time between botDelay and twice that, and moves botDelay after
    // its roll, about as a person does.
    Milliseconds botDelay{1000};
    // After a move, or a roll that moves nothing, the next turn starts this much later, so that every
    // device has shown the roll or the token's steps first.
    Milliseconds turnPause{600};
};

}  // namespace server::game
