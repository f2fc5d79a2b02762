#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dice/DiceSeed.h"

namespace dice {

// The faces of one table: roll n is read from HMAC-SHA256(seed, message of the table id, the client seeds
// in seat order and n), without bias (docs/dice.md gives the bytes). The same inputs give the same faces
// on every machine, which is what lets a player check them.
class DiceStream {
public:
    DiceStream(const DiceSeed& seed, std::string tableId, std::vector<std::string> clientSeeds);

    // A face from 1 to 6.
    int Face(std::uint64_t roll) const;

    // The message of roll n and block b, byte for byte; for the tests and the documented layout.
    static std::string Message(const std::string& tableId, const std::vector<std::string>& clientSeeds,
                               std::uint64_t roll, std::uint32_t block);

private:
    DiceSeed seed_;
    std::string tableId_;
    std::vector<std::string> clientSeeds_;
};

}  // namespace dice
