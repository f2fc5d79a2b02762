#pragma once

#include <deque>

#include "server/game/DiceSource.h"

namespace server::game::testing {

// Faces the test chose, in order; once they run out, a fixed cycle through one to six, or the table's own
// stream when the test follows it (to check the proofs of whole matches). Seeds are the secure generator's.
class ScriptedDice final : public DiceSource {
public:
    void Queue(std::initializer_list<int> faces) { faces_.insert(faces_.end(), faces); }
    void FollowStream() { isFollowingStream_ = true; }

    dice::DiceSeed DrawSeed() override { return dice::DiceSeed::Draw(); }
    int Roll(const dice::DiceStream& stream, std::uint64_t roll) override {
        if (faces_.empty()) return isFollowingStream_ ? stream.Face(roll) : 1 + (cycle_++ % 6);
        const int face = faces_.front();
        faces_.pop_front();
        return face;
    }

private:
    std::deque<int> faces_;
    bool isFollowingStream_ = false;
    int cycle_ = 0;
};

}  // namespace server::game::testing
