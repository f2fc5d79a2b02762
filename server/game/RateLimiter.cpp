/*
 * Refills the bucket at each call from the time passed, then takes one token.
 */
#include "server/game/RateLimiter.h"

#include <algorithm>

namespace server::game {

bool RateLimiter::Allow(std::chrono::steady_clock::time_point now) {
    if (last_ != std::chrono::steady_clock::time_point{}) {
        const double elapsed = std::chrono::duration<double>(now - last_).count();
        // At 10 per second, half a second adds 5 tokens, but never beyond burst.
        tokens_ = std::min(burst_, tokens_ + std::max(0.0, elapsed) * perSecond_);
    }
    last_ = now;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

}  // namespace server::game
