#pragma once

#include <string>

// One row of the leaderboard.
struct LeaderBoardDetails {
    std::string userId;  // kept, not shown
    std::string userName;
    std::string availableBalance;  // as received, or "0" when it is not above zero
    float balanceInFloat = 0;      // the sort key
};
