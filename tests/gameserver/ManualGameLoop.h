#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "server/game/GameLoop.h"

namespace server::game::testing {

// The game loop on virtual time: nothing runs until the test says so. Posted work runs in posting order
// before the next timer; timers run in due order, and a timer scheduled while advancing runs in the same
// advance if it falls due within it.
class ManualGameLoop final : public GameLoop {
public:
    TimerId Schedule(Milliseconds delay, std::function<void()> work) override;
    void Cancel(TimerId timer) override;
    void Post(std::function<void()> work) override;
    std::chrono::steady_clock::time_point Now() const override { return now_; }

    // Runs posted work until none is left.
    void RunPosted();
    // Runs the oldest posted work only, for a test that steps between two answers; false when none waits.
    bool RunNextPosted();
    // Moves time forward, running everything that falls due on the way.
    void Advance(Milliseconds span);
    std::size_t PendingTimers() const { return timers_.size(); }

private:
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    std::map<std::pair<std::chrono::steady_clock::time_point, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, std::chrono::steady_clock::time_point> dueOf_;
    TimerId nextTimer_ = 1;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace server::game::testing
