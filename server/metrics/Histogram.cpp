/*
 * Observe counts a duration in a single bucket, and Read adds the buckets up into the cumulative
 * form. The bounds are turned into whole nanoseconds at compile time, so observing needs only
 * integer comparisons.
 */
#include "server/metrics/Histogram.h"

#include <algorithm>

namespace server::metrics {

namespace {

constexpr std::array<std::int64_t, Histogram::kBucketCount> BoundsInNanoseconds() {
    std::array<std::int64_t, Histogram::kBucketCount> bounds{};
    // The cast truncates, so adding 0.5 rounds to the nearest nanosecond and 0.00025 s becomes
    // 250000.
    for (std::size_t i = 0; i < bounds.size(); ++i)
        bounds[i] = static_cast<std::int64_t>(Histogram::kBounds[i] * 1e9 + 0.5);
    return bounds;
}

constexpr auto kNanosecondBounds = BoundsInNanoseconds();

}  // namespace

void Histogram::Observe(std::chrono::nanoseconds duration) {
    // A negative duration would wrap to a huge unsigned number in the sum.
    const std::int64_t nanoseconds = std::max<std::int64_t>(duration.count(), 0);
    // The bounds are inclusive ("le"), so the first bound not below the duration is its bucket.
    const auto bucket = static_cast<std::size_t>(
        std::lower_bound(kNanosecondBounds.begin(), kNanosecondBounds.end(), nanoseconds) - kNanosecondBounds.begin());
    // 300 µs lands in index 2 (up to 500 µs); past 10 s the search yields index 16, the extra
    // slot.
    counts_[bucket].fetch_add(1, std::memory_order_relaxed);
    sumNanoseconds_.fetch_add(static_cast<std::uint64_t>(nanoseconds), std::memory_order_relaxed);
}

Histogram::Snapshot Histogram::Read() const {
    Snapshot snapshot;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        total += counts_[i].load(std::memory_order_relaxed);
        snapshot.cumulative[i] = total;
    }
    snapshot.sumSeconds = static_cast<double>(sumNanoseconds_.load(std::memory_order_relaxed)) / 1e9;
    return snapshot;
}

}  // namespace server::metrics
