#pragma once

#include <functional>

#include "server/game/GameLoop.h"

namespace server::game {

// One pending timer of its owner, cancelled when started again or when the owner goes, so that no callback
// outlives the object it calls.
class LoopTimer {
public:
    explicit LoopTimer(GameLoop& loop) : loop_(loop) {}
    ~LoopTimer() { Cancel(); }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void Start(GameLoop::Milliseconds delay, std::function<void()> work);
    void Cancel();
    bool IsPending() const { return pending_ != 0; }

private:
    GameLoop& loop_;
    GameLoop::TimerId pending_ = 0;
};

}  // namespace server::game
