/*
 * Counts tries per key and tells the caller how long a key must wait. Admit counts a try before
 * its outcome is known; Succeeded then clears the count, and Refund takes one try back. The counts
 * live in a map under a mutex and, when there is a shared store, in that store too. The store's
 * answer comes first and Admit and Blocked copy it into the map, which decides alone when the
 * store gives none.
 */
#include "server/auth/LoginThrottle.h"

#include <algorithm>
#include <vector>

namespace server::auth {

namespace {

constexpr std::int64_t kLongestDelaySeconds = 60;

}  // namespace

std::optional<LoginThrottle::Wait> LoginThrottle::WaitOf(const Failures& failures, std::int64_t now) const {
    if (failures.count < limits_.delayAfter || now - failures.lastAt >= limits_.forgetSeconds) return std::nullopt;
    const bool isLocked = failures.count >= limits_.lockAfter;
    // With delayAfter 5, a count of 5 pauses 1 second, 8 pauses 8, and 11 or more would pause 64,
    // cut to 60. The cap of 6 also keeps the shift small however high the count.
    const int doublings = std::min(failures.count - limits_.delayAfter, 6);
    const std::int64_t pause =
        isLocked ? limits_.lockSeconds : std::min<std::int64_t>(std::int64_t{1} << doublings, kLongestDelaySeconds);
    // The pause runs from the last counted try: lastAt 100 and a pause of 8 leave 5 seconds at
    // 103.
    const std::int64_t left = failures.lastAt + pause - now;
    if (left <= 0) return std::nullopt;
    return Wait{left, isLocked};
}

Failures LoginThrottle::Counted(Failures failures, std::int64_t now) const {
    // After forgetSeconds without a counted try the count starts over, so this try becomes the
    // first.
    if (now - failures.lastAt >= limits_.forgetSeconds) failures.count = 0;
    ++failures.count;
    failures.lastAt = now;
    return failures;
}

Failures LoginThrottle::Known(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    return found == failures_.end() ? Failures{} : found->second;
}

void LoginThrottle::Remember(const std::string& key, const Failures& failures) {
    std::lock_guard lock(mutex_);
    // A missing key reads as a count of zero, so dropping the entry loses nothing and frees room.
    if (failures.count == 0) {
        failures_.erase(key);
        return;
    }
    // Only a new key makes the map grow, so updating a known one never prunes.
    if (failures_.size() >= maxKeys_ && !failures_.count(key)) Prune(clock_.NowSeconds());
    failures_[key] = failures;
}

std::optional<Failures> LoginThrottle::UpdateShared(const std::string& key,
                                                    const SharedFailures::Change& change) const {
    if (!shared_) return std::nullopt;
    // Known locks mutex_, which is not recursive, so no caller may hold it here.
    return shared_->Update(key, Known(key), std::chrono::seconds(limits_.forgetSeconds), change);
}

// Only looks: unlike Admit, it counts no try.
std::optional<LoginThrottle::Wait> LoginThrottle::Blocked(const std::string& key) {
    const std::int64_t now = clock_.NowSeconds();
    if (shared_) {
        if (const auto failures = shared_->Read(key, Known(key))) {
            Remember(key, *failures);
            return WaitOf(*failures, now);
        }
    }
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    if (found == failures_.end()) return std::nullopt;
    return WaitOf(found->second, now);
}

std::optional<LoginThrottle::Wait> LoginThrottle::Admit(const std::string& key) {
    const std::int64_t now = clock_.NowSeconds();
    std::optional<Wait> wait;
    const auto shared = UpdateShared(key, [&](const Failures& current) -> std::optional<Failures> {
        // Assigned on each run of the change, so the wait returned belongs to the last state
        // looked at.
        wait = WaitOf(current, now);
        if (wait) return std::nullopt;
        return Counted(current, now);
    });
    if (!shared) return AdmitHere(key, now);
    Remember(key, *shared);
    return wait;
}

std::optional<LoginThrottle::Wait> LoginThrottle::AdmitHere(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (failures_.size() >= maxKeys_ && !failures_.count(key)) Prune(now);
    // Check and count share one lock, so two simultaneous tries cannot both pass on the same
    // count. A refused try is not counted and does not lengthen its pause.
    Failures& failures = failures_[key];
    if (auto wait = WaitOf(failures, now)) return wait;
    failures = Counted(failures, now);
    return std::nullopt;
}

void LoginThrottle::Succeeded(const std::string& key) {
    // A count of none is written rather than the key dropped: another node that finds no key at all takes
    // it for a store that lost it, and keeps its own.
    UpdateShared(key, [&](const Failures& current) -> std::optional<Failures> {
        if (current.count == 0) return std::nullopt;
        return Failures{0, clock_.NowSeconds()};
    });
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

// Lowers the count by one, never below zero, and leaves lastAt alone, so a remaining pause still
// runs from the try taken back.
void LoginThrottle::Refund(const std::string& key) {
    const auto shared = UpdateShared(key, [](Failures current) -> std::optional<Failures> {
        if (current.count == 0) return std::nullopt;
        --current.count;
        return current;
    });
    if (shared) {
        Remember(key, *shared);
        return;
    }
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    if (found != failures_.end() && found->second.count > 0) --found->second.count;
}

// The caller must hold mutex_. Forgotten entries go first, and recent ones only if the map is
// still full.
void LoginThrottle::Prune(std::int64_t now) {
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.lastAt >= limits_.forgetSeconds; });
    if (failures_.size() < maxKeys_) return;
    // Still full of recent failures: the least recent tenth goes, so that pruning stays rare.
    std::vector<std::int64_t> times;
    times.reserve(failures_.size());
    for (const auto& entry : failures_) times.push_back(entry.second.lastAt);
    const auto tenth = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 10);
    std::nth_element(times.begin(), tenth, times.end());
    // Of 1000 entries this is the 101st oldest time. Entries sharing that second go too, so more
    // than a tenth may be dropped.
    const std::int64_t cutoff = *tenth;
    std::erase_if(failures_, [&](const auto& entry) { return entry.second.lastAt <= cutoff; });
}

}  // namespace server::auth
