#pragma once

#include <deque>

#include "server/game/DiceSource.h"

namespace server::game::testing {

// Faces the test chose, in order; once they run out, a fixed cycle through one to six.
class ScriptedDice final : public DiceSource {
public:
    void Queue(std::initializer_list<int> faces) { faces_.insert(faces_.end(), faces); }
    int Roll() override {
        if (faces_.empty()) return 1 + (cycle_++ % 6);
        const int face = faces_.front();
        faces_.pop_front();
        return face;
    }

private:
    std::deque<int> faces_;
    int cycle_ = 0;
};

}  // namespace server::game::testing
