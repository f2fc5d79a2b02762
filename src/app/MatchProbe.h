#pragma once

#include "platform/Json.h"

// The automation interface's view into the match scene, for tests and people who play through it:
//   {"match":true}  the board as the user's device shows it: every seat's user id, token positions, lives
//                   and chat bubble, the user's dice and offered tokens with the paths to tap, the gifts in
//                   flight, the game-server state and whether the result shows
class MatchProbe {
public:
    static platform::Json Describe();
};
