#pragma once

#include <atomic>
#include <cstdint>

namespace server::metrics {

// A level that goes up and down (connections open, tables running), set from any thread without a lock.
class Gauge {
public:
    void Set(std::int64_t value) { value_.store(value, std::memory_order_relaxed); }
    void Add(std::int64_t amount) { value_.fetch_add(amount, std::memory_order_relaxed); }
    std::int64_t Value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> value_{0};
};

}  // namespace server::metrics
