#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/auth/SharedFailures.h"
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
// a bounded number of keys (the least recently failed are dropped first); with `shared` (nodes of a
// cluster) the counts that decide are the cluster's, and the memory holds what this node last saw of them,
// which decides alone while the shared store cannot be reached: the node then counts on from there, so a
// lock it has seen holds and no key starts again from nothing.
class LoginThrottle {
public:
    struct Wait {
        std::int64_t seconds = 0;
        bool isLocked = false;
    };

    LoginThrottle(ThrottleLimits limits, const Clock& clock, std::size_t maxKeys = 100000,
                  const SharedFailures* shared = nullptr)
        : limits_(limits), clock_(clock), maxKeys_(maxKeys), shared_(shared) {}

    // How long a try of the key must still wait; nothing when it may go on. Counts nothing.
    std::optional<Wait> Blocked(const std::string& key);
    // The same, but a try that may go on is counted as a failure at once (until Succeeded or Refund takes it
    // back), so that tries made side by side get no more chances than tries made one after another.
    std::optional<Wait> Admit(const std::string& key);
    // The password was right: the key's failures are forgotten.
    void Succeeded(const std::string& key);
    // Takes back one try counted by Admit, for a key that shares its count with others (an address).
    void Refund(const std::string& key);

private:
    std::optional<Wait> WaitOf(const Failures& failures, std::int64_t now) const;
    // One more failure, now: a count forgotten by now starts again.
    Failures Counted(Failures failures, std::int64_t now) const;
    std::optional<Wait> AdmitHere(const std::string& key, std::int64_t now);
    // What this node holds of the key; none when it holds nothing.
    Failures Known(const std::string& key) const;
    // Takes the cluster's count as this node's own.
    void Remember(const std::string& key, const Failures& failures);
    std::optional<Failures> UpdateShared(const std::string& key, const SharedFailures::Change& change) const;
    void Prune(std::int64_t now);

    const ThrottleLimits limits_;
    const Clock& clock_;
    const std::size_t maxKeys_;
    const SharedFailures* const shared_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Failures> failures_;
};

}  // namespace server::auth
