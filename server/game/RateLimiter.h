#pragma once

#include <chrono>

namespace server::game {

// A token bucket: `burst` events at once, refilled at `perSecond`. One per connection, so that a client
// flooding the server with events is noticed after a burst no honest client sends.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

    // Takes one token; false when the bucket is empty.
    bool Allow(std::chrono::steady_clock::time_point now);

private:
    double perSecond_;
    double burst_;
    double tokens_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace server::game
