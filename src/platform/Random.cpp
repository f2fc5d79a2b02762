/*
 * Both overloads draw from the one engine, so the order of calls decides what a seed replays.
 */
#include "platform/Random.h"

namespace platform {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, so Range(0, 3) draws from 0 to 2; an empty range has
    // returned already.
    std::uniform_int_distribution<int> distribution(minInclusive, maxExclusive - 1);
    return distribution(engine_);
}

double Random::Range(double minInclusive, double maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<double> distribution(minInclusive, maxInclusive);
    return distribution(engine_);
}

}  // namespace platform
