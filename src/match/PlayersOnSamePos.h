#pragma once

#include <vector>

class TokenScript;

// Tokens that share one square, laid out side by side by the stack layout.
struct PlayersOnSamePos {
    int tokenGlobalPos = 0;
    std::vector<TokenScript*> tokens;
    bool isOnHorizontalLane = false;
};
