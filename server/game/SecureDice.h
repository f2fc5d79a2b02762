#pragma once

#include "server/game/DiceSource.h"

namespace server::game {

// Faces from the operating system's cryptographic generator (libsodium), uniform and unpredictable: money
// rides on them, and a player who could rebuild a seeded generator's state from the faces he sees would
// know every roll to come.
class SecureDice final : public DiceSource {
public:
    int Roll() override;
};

}  // namespace server::game
