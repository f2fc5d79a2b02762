#pragma once

#include <atomic>
#include <cstdint>

namespace server::metrics {

// A count that only grows, added to from any thread without a lock (the scrape needs no order between counts).
class Counter {
public:
    void Add(std::uint64_t amount = 1) { value_.fetch_add(amount, std::memory_order_relaxed); }
    std::uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> value_{0};
};

}  // namespace server::metrics
