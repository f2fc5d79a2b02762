#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "rules/RandomSource.h"

namespace rules {

// Hands out the draws a test scripts, one per call, and remembers every bound asked for, so a test can
// pin down exactly which chances a rule consults.
class ScriptedRandomSource final : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<int> draws) : draws_(std::move(draws)) {}

    int NextBelow(int bound) override {
        bounds_.push_back(bound);
        if (next_ >= draws_.size()) {
            ADD_FAILURE() << "the rule drew more often than the test scripted";
            return 0;
        }
        int draw = draws_[next_++];
        EXPECT_LT(draw, bound) << "scripted draw outside the asked range";
        return draw;
    }

    const std::vector<int>& Bounds() const { return bounds_; }
    std::size_t Remaining() const { return draws_.size() - next_; }

private:
    std::vector<int> draws_;
    std::vector<int> bounds_;
    std::size_t next_ = 0;
};

}  // namespace rules
