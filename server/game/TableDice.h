#pragma once

#include <string>
#include <vector>

namespace server::game {

// What a table's dice come from, kept with its record when its match starts: the secret seed and its
// commitment, and the user id and client seed of every seat in seat order.
struct TableDice {
    std::string tableId;
    std::string seedHex;
    std::string commitment;
    std::vector<std::string> seats;
    std::vector<std::string> clientSeeds;
};

}  // namespace server::game
