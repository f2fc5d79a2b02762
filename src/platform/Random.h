#pragma once

#include <cstdint>
#include <random>

namespace platform {

// The one random source of a run, seeded from --seed so that a run can be replayed exactly.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed), seed_(seed) {}

    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform real in [minInclusive, maxInclusive].
    double Range(double minInclusive, double maxInclusive);
    std::uint64_t NextBits() { return engine_(); }
    std::uint64_t Seed() const { return seed_; }

private:
    std::mt19937_64 engine_;
    std::uint64_t seed_;
};

}  // namespace platform
