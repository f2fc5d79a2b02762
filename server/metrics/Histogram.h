#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace server::metrics {

// Durations counted into fixed buckets from 100 µs to 10 s, from any thread without a lock: an
// observation is one bucket's count and the sum, two relaxed additions.
class Histogram {
public:
    static constexpr std::size_t kBucketCount = 16;
    // Upper bounds in seconds; a duration past the last counts in the +Inf bucket only.
    static constexpr std::array<double, kBucketCount> kBounds = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

    struct Snapshot {
        // Cumulative, as the exposition wants them: cumulative[i] counts durations up to kBounds[i], and
        // the last entry (+Inf) every observation.
        std::array<std::uint64_t, kBucketCount + 1> cumulative{};
        double sumSeconds = 0;
        std::uint64_t Count() const { return cumulative.back(); }
    };

    void Observe(std::chrono::nanoseconds duration);
    // The count is the sum of the buckets, so a scrape never shows a +Inf bucket that disagrees with it.
    Snapshot Read() const;

private:
    // Not cumulative: each observation lands in one of these (the last: past every bound).
    std::array<std::atomic<std::uint64_t>, kBucketCount + 1> counts_{};
    std::atomic<std::uint64_t> sumNanoseconds_{0};
};

}  // namespace server::metrics
