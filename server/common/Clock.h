#pragma once

#include <atomic>
#include <cstdint>

namespace server {

// Wall-clock time in whole seconds since the Unix epoch. Expiry rules (OTP, sessions, assertions) read it
// through this interface so that tests can move time forward instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t NowSeconds() const override;
};

// A clock that stands still until told to move; for tests of expiry.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start) : now_(start) {}
    std::int64_t NowSeconds() const override { return now_.load(); }
    void Advance(std::int64_t seconds) { now_ += seconds; }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace server
