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
    const int doublings = std::min(failures.count - limits_.delayAfter, 6);
    const std::int64_t pause =
        isLocked ? limits_.lockSeconds : std::min<std::int64_t>(std::int64_t{1} << doublings, kLongestDelaySeconds);
    const std::int64_t left = failures.lastAt + pause - now;
    if (left <= 0) return std::nullopt;
    return Wait{left, isLocked};
}

std::optional<LoginThrottle::Wait> LoginThrottle::Blocked(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    if (found == failures_.end()) return std::nullopt;
    return WaitOf(found->second, clock_.NowSeconds());
}

std::optional<LoginThrottle::Wait> LoginThrottle::Admit(const std::string& key) {
    const std::int64_t now = clock_.NowSeconds();
    std::lock_guard lock(mutex_);
    if (failures_.size() >= maxKeys_ && !failures_.count(key)) Prune(now);
    Failures& failures = failures_[key];
    if (auto wait = WaitOf(failures, now)) return wait;
    if (now - failures.lastAt >= limits_.forgetSeconds) failures.count = 0;
    ++failures.count;
    failures.lastAt = now;
    return std::nullopt;
}

void LoginThrottle::Succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

void LoginThrottle::Refund(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    if (found != failures_.end() && found->second.count > 0) --found->second.count;
}

void LoginThrottle::Prune(std::int64_t now) {
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second.lastAt >= limits_.forgetSeconds; });
    if (failures_.size() < maxKeys_) return;
    // Still full of recent failures: the least recent tenth goes, so that pruning stays rare.
    std::vector<std::int64_t> times;
    times.reserve(failures_.size());
    for (const auto& entry : failures_) times.push_back(entry.second.lastAt);
    const auto tenth = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 10);
    std::nth_element(times.begin(), tenth, times.end());
    const std::int64_t cutoff = *tenth;
    std::erase_if(failures_, [&](const auto& entry) { return entry.second.lastAt <= cutoff; });
}

}  // namespace server::auth
