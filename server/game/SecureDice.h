#pragma once

#include "server/game/DiceSource.h"

namespace server::game {

// Seeds from the operating system's cryptographic generator (libsodium), faces from the table's committed
// stream: unpredictable to every player before the reveal, and checkable by every player after it.
class SecureDice final : public DiceSource {
public:
    dice::DiceSeed DrawSeed() override { return dice::DiceSeed::Draw(); }
    int Roll(const dice::DiceStream& stream, std::uint64_t roll) override { return stream.Face(roll); }
};

}  // namespace server::game
