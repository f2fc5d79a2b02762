#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dice::testing {

// The scheme of docs/dice.md written again from the page alone, on OpenSSL rather than the libsodium of
// the game's code, so that a fault in one is not repeated in the other.
struct IndependentDice {
    std::vector<std::uint8_t> seed;
    std::string tableId;
    std::vector<std::string> clientSeeds;

    int Face(std::uint64_t roll) const;
    // How many digest bytes of this roll were skipped as 252 or more before its face.
    int Skipped(std::uint64_t roll) const;
    static std::string Commitment(const std::vector<std::uint8_t>& seed);
    static std::vector<std::uint8_t> SeedFromHex(const std::string& hex);
};

}  // namespace dice::testing
