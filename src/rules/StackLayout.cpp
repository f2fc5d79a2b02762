#include "rules/StackLayout.h"

namespace rules {
namespace {

// Track squares where the board's lanes run across the screen: the stretches 1-5, 11-13, 19-24, 26-31,
// 37-39, 45-50 and square 52.
bool IsHorizontalTrackSquare(int globalPos) {
    auto within = [globalPos](int first, int last) { return globalPos >= first && globalPos <= last; };
    return within(1, 5) || within(11, 13) || within(19, 24) || within(26, 31) || within(37, 39) || within(45, 50) ||
           globalPos == 52;
}

}  // namespace

int StackLayout::StackKey(int seat, int currentPos) {
    if (!Board::IsValidSeat(seat) || !Board::IsValidPosition(currentPos) || Board::IsInYard(currentPos)) return -1;
    if (Board::IsOnTrack(currentPos)) return Board::GlobalPosition(seat, currentPos);
    return currentPos + Board::SeatOffset(seat) + HOME_LANE_KEY_BASE;
}

bool StackLayout::IsHorizontal(int seat, int currentPos) {
    if (Board::IsOnTrack(currentPos)) return IsHorizontalTrackSquare(Board::GlobalPosition(seat, currentPos));
    // The home lanes of seats 0 and 2 run across the screen, those of seats 1 and 3 up and down.
    return seat % 2 == 0;
}

StackGroupList StackLayout::GroupTokens(const TableState& table) {
    StackGroupList groups;
    // At most one group per token: reserved at once, the list is never moved while it fills.
    groups.reserve(Board::MAX_SEATS * Board::TOTAL_TOKENS);
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        if (!table.IsSeatPresent(seat)) continue;
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId) {
            int position = table.TokenPosition(seat, tokenId);
            int key = StackKey(seat, position);
            if (key < 0) continue;
            StackGroup* group = nullptr;
            for (StackGroup& existing : groups) {
                if (existing.key == key) group = &existing;
            }
            if (group == nullptr) {
                groups.push_back({key, IsHorizontal(seat, position), {}});
                group = &groups.back();
            }
            group->tokens.push_back({seat, tokenId});
        }
    }
    return groups;
}

}  // namespace rules
