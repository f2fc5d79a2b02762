#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/common/Clock.h"

namespace server::auth {

struct ThrottleLimits {
    int delayAfter = 5;  // failures a key may have before its tries must wait
    int lockAfter = 20;  // failures that lock the key
    std::int64_t lockSeconds = 15 * 60;
    std::int64_t forgetSeconds = 24 * 60 * 60;  // after this long without a failure they are forgotten
};

// Wrong passwords counted per key (an account, a client address). Past `delayAfter` failures the next try
// must wait, 1 s after the first of them and twice as long after each further one, at most a minute; past
// `lockAfter` it waits `lockSeconds` after every failure. A try that must wait is refused without its
// password being looked at, so guessing costs the guesser time and the server nothing. Kept in memory, for
// a bounded number of keys (the least recently failed are dropped first).
class LoginThrottle {
public:
    struct Wait {
        std::int64_t seconds = 0;
        bool isLocked = false;
    };

    LoginThrottle(ThrottleLimits limits, const Clock& clock, std::size_t maxKeys = 100000)
        : limits_(limits), clock_(clock), maxKeys_(maxKeys) {}

    // How long a try of the key must still wait; nothing when it may go on. Counts nothing.
    std::optional<Wait> Blocked(const std::string& key) const;
    // The same, but a try that may go on is counted as a failure at once (until Succeeded or Refund takes it
    // back), so that tries made side by side get no more chances than tries made one after another.
    std::optional<Wait> Admit(const std::string& key);
    // The password was right: the key's failures are forgotten.
    void Succeeded(const std::string& key);
    // Takes back one try counted by Admit, for a key that shares its count with others (an address).
    void Refund(const std::string& key);

private:
    struct Failures {
        int count = 0;
        std::int64_t lastAt = 0;
    };

    std::optional<Wait> WaitOf(const Failures& failures, std::int64_t now) const;
    void Prune(std::int64_t now);

    const ThrottleLimits limits_;
    const Clock& clock_;
    const std::size_t maxKeys_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Failures> failures_;
};

}  // namespace server::auth
