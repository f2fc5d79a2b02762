#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/Board.h"
#include "rules/TableState.h"

namespace rules {

struct Placement {
    int seat;
    int tokenId;
    int currentPos;
};

// A table of `numberOfPlayers` seated as a practice match seats them, every token in the yard except the
// placed ones, then the given seats marked as left.
inline TableState MakeTable(int numberOfPlayers, const std::vector<Placement>& placements,
                            const std::vector<int>& leftSeats = {}) {
    TableState table = TableState::ForPlayers(numberOfPlayers);
    for (const Placement& placement : placements) {
        EXPECT_EQ(table.SetTokenPosition({placement.seat, placement.tokenId}, placement.currentPos),
                  PositionError::None)
            << "bad placement in the test itself";
    }
    for (int seat : leftSeats) table.MarkSeatLeft(seat);
    return table;
}

using TablePositions = std::array<std::array<int, Board::TOTAL_TOKENS>, Board::MAX_SEATS>;

inline TablePositions PositionsOf(const TableState& table) {
    TablePositions positions{};
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        for (int tokenId = 0; tokenId < Board::TOTAL_TOKENS; ++tokenId)
            positions[seat][tokenId] = table.TokenPosition(seat, tokenId);
    }
    return positions;
}

}  // namespace rules
