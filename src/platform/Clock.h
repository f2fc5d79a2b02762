#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Time in whole microseconds since the clock started. Integer time keeps virtual runs exact: a
// thousand waits of 0.2 s add up to exactly 200 s.
using Micros = std::int64_t;

constexpr Micros ToMicros(double seconds) { return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5)); }
constexpr double ToSeconds(Micros micros) { return static_cast<double>(micros) / 1e6; }

// The source of "now" for the scheduler. The real clock follows the wall; the virtual clock moves only
// when the scheduler advances it, so tests and headless runs are deterministic and take no real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Micros Now() const = 0;
    virtual bool IsVirtual() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    Micros Now() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    bool IsVirtual() const override { return false; }

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
public:
    Micros Now() const override { return now_; }
    bool IsVirtual() const override { return true; }
    void SetNow(Micros now) { now_ = now; }

private:
    Micros now_ = 0;
};

}  // namespace platform
