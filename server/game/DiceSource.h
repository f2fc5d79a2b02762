#pragma once

#include <cstdint>

#include "dice/DiceSeed.h"
#include "dice/DiceStream.h"

namespace server::game {

// Where the server's dice come from; the only source of every face in an online match. A table draws its
// secret seed here when it is made and reads each roll from the stream of that seed.
class DiceSource {
public:
    virtual ~DiceSource() = default;
    virtual dice::DiceSeed DrawSeed() = 0;
    // The face of roll `roll` of the table's stream, from 1 to 6.
    virtual int Roll(const dice::DiceStream& stream, std::uint64_t roll) = 0;
};

}  // namespace server::game
