#pragma once

#include <cstdint>
#include <string>

namespace server::game {

enum class TableKind { Public, Private };

// What a table is played for, fixed when it is made.
struct TableTerms {
    static constexpr std::int64_t kBasisPointsWhole = 10000;

    std::string tableId;
    std::string roomId;
    TableKind kind = TableKind::Public;
    int players = 2;
    std::string gameMode = "Classic";
    std::int64_t feePaise = 0;
    std::int64_t commissionBasisPoints = 0;

    // The winner's prize: every seat's fee, computer players' included, less the commission, rounded down
    // to the paisa. It is the winning amount the game showed the player before he chose the room.
    std::int64_t PrizePaise() const {
        return feePaise * players * (kBasisPointsWhole - commissionBasisPoints) / kBasisPointsWhole;
    }
};

}  // namespace server::game
