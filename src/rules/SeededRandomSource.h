#pragma once

#include <array>
#include <cstdint>

#include "rules/RandomSource.h"

namespace rules {

// A fast, fully specified generator (xoshiro256** seeded through SplitMix64, bounded draws by Lemire's
// multiply-and-reject), so that a seed replays the same match on every compiler and library, which the
// standard distributions do not promise. Used by simulations and the server's bots.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed);

    int NextBelow(int bound) override;
    std::uint64_t NextBits();

private:
    std::array<std::uint64_t, 4> state_{};
};

}  // namespace rules
