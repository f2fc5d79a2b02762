/*
 * Serves a stored text while it is younger than the lifetime, and otherwise has it produced again
 * and stored.
 */
#include "server/http/AnswerCache.h"

namespace server::http {

std::string AnswerCache::Get(const std::string& key, const std::function<std::string()>& produce) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        if (found != entries_.end() && now - found->second.madeAt < lifetime_) return found->second.text;
    }
    // Runs without the lock, so a slow render holds up no other key; callers who find the same
    // entry stale at once each produce it.
    std::string text = produce();
    std::lock_guard lock(mutex_);
    // The age counts from before produce ran, so the time spent rendering is part of the lifetime.
    entries_[key] = Entry{text, now};
    return text;
}

}  // namespace server::http
