#ifndef VALKORINE_CORE_RELAXED_COUNTER_HPP
#define VALKORINE_CORE_RELAXED_COUNTER_HPP

#include <atomic>
#include <cstdint>

// A statistics counter that one thread increments while others may read it (node counts, table
// lookups). An increment is a relaxed load and store, the cost of a plain increment: where threads
// share a counter a count may be lost, which the reports can bear.
class relaxed_counter {
public:
    void increment() { count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    uint64_t value() const { return count_.load(std::memory_order_relaxed); }
    // Only while no thread increments it.
    void clear() { count_.store(0, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> count_{0};
};

#endif
