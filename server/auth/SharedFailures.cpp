/*
 * Keeps failure counts on the cluster bus as short texts and changes them by optimistic
 * compare-and-set. Read and Update turn the bus's callbacks into waits through Get and Set, and
 * fall back on the caller's own record when the stored value is absent or unreadable. An empty
 * result means the bus gave no answer that can be relied on, which differs from a count of zero.
 */
#include "server/auth/SharedFailures.h"

#include <charconv>

#include "server/cluster/WaitedAnswer.h"

namespace server::auth {

std::string SharedFailures::Encode(const Failures& failures) {
    // Three failures, the last at 1700000000, become "3 1700000000".
    return std::to_string(failures.count) + " " + std::to_string(failures.lastAt);
}

std::optional<Failures> SharedFailures::Decode(const std::string& text) {
    Failures failures;
    const char* end = text.data() + text.size();
    const auto [space, countError] = std::from_chars(text.data(), end, failures.count);
    // The end is tested before the separator is read, so a text with only a number is refused
    // without reading past it.
    if (countError != std::errc() || space == end || *space != ' ' || failures.count < 0) return std::nullopt;
    const auto [rest, timeError] = std::from_chars(space + 1, end, failures.lastAt);
    if (timeError != std::errc() || rest != end) return std::nullopt;
    return failures;
}

std::optional<std::optional<std::string>> SharedFailures::Get(const std::string& key, Deadline deadline) const {
    return cluster::WaitedAnswer<std::optional<std::string>>(
        [&](auto done) { bus_.Get(prefix_ + key, std::move(done)); }, deadline);
}

std::optional<bool> SharedFailures::Set(const std::string& key, const std::optional<std::string>& seen,
                                        const std::string& value, std::chrono::milliseconds lifetime,
                                        Deadline deadline) const {
    return cluster::WaitedAnswer<bool>(
        [&](auto done) {
            // An absent key has no old value to compare with, so it is claimed instead of swapped.
            if (seen) {
                bus_.Swap(prefix_ + key, *seen, value, lifetime, std::move(done));
            } else {
                bus_.Claim(prefix_ + key, value, lifetime, std::move(done));
            }
        },
        deadline);
}

std::optional<Failures> SharedFailures::Read(const std::string& key, const Failures& known) const {
    if (!bus_.ConnectedSince()) return std::nullopt;
    const auto stored = Get(key, std::chrono::steady_clock::now() + answerWithin_);
    // A bus that lost its store answers "absent" too: only a connection still held makes the answer true.
    if (!stored || !bus_.ConnectedSince()) return std::nullopt;
    if (!*stored) return known;
    return Decode(**stored).value_or(known);
}

std::optional<Failures> SharedFailures::Update(const std::string& key, const Failures& known,
                                               std::chrono::milliseconds lifetime, const Change& change) const {
    // One deadline covers all rounds, so lost races do not lengthen the wait.
    const Deadline deadline = std::chrono::steady_clock::now() + answerWithin_;
    // Each lost race means another node's change went in, so this ends; the deadline bounds a bus that
    // keeps refusing (one that lost its store mid-way).
    while (std::chrono::steady_clock::now() < deadline) {
        if (!bus_.ConnectedSince()) return std::nullopt;
        const auto stored = Get(key, deadline);
        if (!stored) return std::nullopt;
        // An unreadable value counts as `known`, yet Set still gets the stored text to compare
        // with, so the write replaces it.
        const Failures current = *stored ? Decode(**stored).value_or(known) : known;
        // Runs again in every round, so the change must work from its argument alone and have no
        // lasting side effects.
        const auto next = change(current);
        if (!next) {
            if (!bus_.ConnectedSince()) return std::nullopt;
            return current;
        }
        const auto isSet = Set(key, *stored, Encode(*next), lifetime, deadline);
        if (!isSet) return std::nullopt;
        // Two nodes read 4 and one writes 5; the other's swap over 4 is refused, so it reads 5 and
        // writes 6.
        if (*isSet) return next;
    }
    return std::nullopt;
}

}  // namespace server::auth
