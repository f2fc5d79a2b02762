#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace server::game {

// The one thread that owns every session, connection and table of the game server. Work from other threads
// (HTTP requests, store results) reaches it only through Post; timers run on it. Tests drive a manual loop
// on virtual time through the same interface.
class GameLoop {
public:
    using TimerId = std::uint64_t;
    using Milliseconds = std::chrono::milliseconds;

    virtual ~GameLoop() = default;

    // Runs `work` on the loop after `delay`; the id cancels it. Call from the loop only.
    virtual TimerId Schedule(Milliseconds delay, std::function<void()> work) = 0;
    // A timer that already ran, or was cancelled, is ignored. Call from the loop only.
    virtual void Cancel(TimerId timer) = 0;
    // Runs `work` on the loop soon, in posting order; safe from any thread.
    virtual void Post(std::function<void()> work) = 0;
    // Monotonic time as the loop sees it.
    virtual std::chrono::steady_clock::time_point Now() const = 0;
};

}  // namespace server::game
