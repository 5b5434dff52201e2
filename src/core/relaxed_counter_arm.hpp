#ifndef VALKORINE_CORE_RELAXED_COUNTER_HPP
#define VALKORINE_CORE_RELAXED_COUNTER_HPP

#include <atomic>
#include <cstdint>

// A statistics counter that one thread increments while others may read it (node counts, table
// lookups). An increment is a relaxed load and store, the cost of a plain increment: where threads
// share a counter a count may be lost, which the reports can bear.
//
// ARMv5 has no 64-bit atomic load or store (libatomic serves them through the kernel or a lock),
// so this edition keeps the count in two 32-bit words, read and written with plain loads and
// stores. A reader that meets a carry half done, or reads one word before it and the other after,
// must still not see a count 2^32 off. So the words overlap: `low_` holds bits 0-31 of the count,
// `high_` bits 24-55, and the owner rewrites `high_` whenever bit 24 carries. A reader takes the
// count that has the low word's bits 0-31 and lies nearest to what the high word stands for
// (combine()): exact whichever word it reads first, as long as the two are less than 2^31 counts
// apart, which a carry half done never makes them. Counts wrap at 2^56 instead of 2^64.
class relaxed_counter {
public:
    static constexpr unsigned int high_shift = 24;

    relaxed_counter() = default;
    // Starts at `count` (below 2^56) with the words as counting up to it leaves them.
    explicit relaxed_counter(uint64_t count) : low_(static_cast<uint32_t>(count)), high_(high_word(count)) {}

    void increment() {
        uint32_t const low = low_.load(std::memory_order_relaxed) + 1;
        low_.store(low, std::memory_order_relaxed);
        if ((low & ((uint32_t{1} << high_shift) - 1)) == 0) {
            high_.store(high_word(combine(high_.load(std::memory_order_relaxed), low)),
                        std::memory_order_relaxed);
        }
    }
    uint64_t value() const {
        uint32_t const high = high_.load(std::memory_order_relaxed);
        return combine(high, low_.load(std::memory_order_relaxed));
    }
    // Only while no thread increments it.
    void clear() {
        low_.store(0, std::memory_order_relaxed);
        high_.store(0, std::memory_order_relaxed);
    }

    // The count whose bits 0-31 are `low` and that lies nearest to the count that `high` stands for.
    static constexpr uint64_t combine(uint32_t high, uint32_t low) {
        uint64_t const near = static_cast<uint64_t>(high) << high_shift;
        int32_t const from_near = static_cast<int32_t>(low - static_cast<uint32_t>(near));
        return near + static_cast<uint64_t>(static_cast<int64_t>(from_near));
    }
    static constexpr uint32_t high_word(uint64_t count) { return static_cast<uint32_t>(count >> high_shift); }

private:
    std::atomic<uint32_t> low_{0};
    std::atomic<uint32_t> high_{0};
};

#endif
