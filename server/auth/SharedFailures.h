#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/cluster/ClusterBus.h"

namespace server::auth {

// One key's wrong passwords: how many, and when the last of them was (Unix seconds).
struct Failures {
    int count = 0;
    std::int64_t lastAt = 0;
};

// The failures of a throttle's keys on the nodes' shared bus, so that a guesser whose tries a proxy spreads
// over several nodes meets the count of one server. Each change is read, decided and written back only
// over the value read (a compare-and-set, read again when another node changed it meanwhile), so tries made
// side by side on several nodes count one after another. Called on request threads: each call waits for the
// bus's answers, at most `answerWithin` in all, and answers nothing when the bus is away or slow, for the
// caller to count on its own.
class SharedFailures {
public:
    // What the failures become; nothing leaves them as they are.
    using Change = std::function<std::optional<Failures>(const Failures& current)>;

    SharedFailures(cluster::ClusterBus& bus, std::string prefix,
                   std::chrono::milliseconds answerWithin = std::chrono::seconds(1))
        : bus_(bus), prefix_(std::move(prefix)), answerWithin_(answerWithin) {}

    // The key's failures, or `known` (the node's own record) when the bus holds none: a store that restarted
    // empty must not forget a lock a node has seen. Nothing when the bus does not answer.
    std::optional<Failures> Read(const std::string& key, const Failures& known) const;
    // Applies the change to the key's failures as every node sees them (or to `known`, as for Read), kept for
    // `lifetime` after it; the failures as they then stand, or nothing when the bus does not answer.
    std::optional<Failures> Update(const std::string& key, const Failures& known, std::chrono::milliseconds lifetime,
                                   const Change& change) const;

    static std::string Encode(const Failures& failures);
    static std::optional<Failures> Decode(const std::string& text);

private:
    using Deadline = std::chrono::steady_clock::time_point;
    // The value as stored (nothing when absent), or nothing at all when the bus did not answer in time.
    std::optional<std::optional<std::string>> Get(const std::string& key, Deadline deadline) const;
    std::optional<bool> Set(const std::string& key, const std::optional<std::string>& seen, const std::string& value,
                            std::chrono::milliseconds lifetime, Deadline deadline) const;

    cluster::ClusterBus& bus_;
    const std::string prefix_;
    const std::chrono::milliseconds answerWithin_;
};

}  // namespace server::auth
