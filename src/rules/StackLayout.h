#pragma once

#include <vector>

#include "rules/Board.h"
#include "rules/TableState.h"

namespace rules {

// Tokens that stand on one square and are laid out side by side.
struct StackGroup {
    // The track square's global position (1 to 52), or for a lane square or home `currentPos` + the seat's
    // offset + 100 (152 to 157 for seat 0), so each seat's lane points form their own keys.
    int key = 0;
    bool isOnHorizontalLane = false;
    // In seat order and token id order.
    TokenList tokens;
};

using StackGroupList = std::vector<StackGroup>;

// The grouping behind the match driver's stack layout (`ManagePlayersOnSamePos`); the slots and layers
// themselves are scene assets.
class StackLayout {
public:
    StackLayout() = delete;

    static constexpr int HOME_LANE_KEY_BASE = 100;

    // -1 for a token in the yard.
    static int StackKey(int seat, int currentPos);
    static bool IsHorizontal(int seat, int currentPos);

    // Every token outside the yard, grouped by key; groups in the order of their first token, walking seats
    // and token ids in order.
    static StackGroupList GroupTokens(const TableState& table);
};

}  // namespace rules
