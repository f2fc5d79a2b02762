#pragma once

#include <string>
#include <vector>

// Token positions as the game server reports them, one entry per participant. Created empty when the match
// scene starts and filled by the online match.
struct TokenPosData {
    int tokenId = 0;
    int tokenPos = 0;
};

struct PlayerTokenData {
    std::string userId;
    std::vector<TokenPosData> tokenPos;
};

struct TokenPos {
    std::vector<PlayerTokenData> playerTokenPosData;
};
