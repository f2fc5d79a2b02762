#pragma once

#include "platform/Random.h"
#include "rules/RandomSource.h"

// Hands the rules the run's one seeded random source, so a seed replays a whole match.
class EngineRandomSource final : public rules::RandomSource {
public:
    explicit EngineRandomSource(platform::Random& random) : random_(random) {}
    int NextBelow(int bound) override { return random_.Range(0, bound); }

private:
    platform::Random& random_;
};
