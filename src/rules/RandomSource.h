#pragma once

namespace rules {

// Where the rules draw their chances from. The client passes its seeded engine source, the server its
// own; the rules never own a generator of their own.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer in [0, bound); `bound` is at least 1.
    virtual int NextBelow(int bound) = 0;
};

}  // namespace rules
