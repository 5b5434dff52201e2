#include "core/relaxed_counter.hpp"

#include <gtest/gtest.h>

#include <cstdint>

// The arm edition's counter: two 32-bit words whose bits overlap, so that a reader who meets a
// carry half done, or reads the words in the other order, still gets a count and not one 2^32 off.

namespace {

TEST(relaxed_counter, a_read_gets_the_count_of_the_low_word_whichever_high_word_it_meets) {
    // Counts on both sides of a carry into the high word and of the low word's wrap.
    uint64_t const counts[] = {0,
                               1,
                               (1ULL << 24) - 1,
                               1ULL << 24,
                               (1ULL << 31) + 7,
                               (1ULL << 32) - 1,
                               1ULL << 32,
                               (1ULL << 32) + (1ULL << 24),
                               (1ULL << 40) - 1,
                               (1ULL << 48) + 12345,
                               (1ULL << 56) - 2};
    // The high word as it stood some counts before or after the low word was read.
    int64_t const lags[] = {0, -1, 1, -(1LL << 24), 1LL << 24, -(1LL << 30), 1LL << 30};
    for (uint64_t count : counts) {
        for (int64_t lag : lags) {
            uint64_t const other = count + static_cast<uint64_t>(lag);
            // Counts run from 0 and wrap at 2^56.
            if ((lag < 0 && count < static_cast<uint64_t>(-lag)) || other >= (1ULL << 56)) continue;
            uint32_t const low = static_cast<uint32_t>(count);
            EXPECT_EQ(relaxed_counter::combine(relaxed_counter::high_word(other), low), count)
                << "low word of " << count << ", high word of " << other;
        }
    }
}

TEST(relaxed_counter, counts_on_through_a_carry_into_the_high_word) {
    relaxed_counter counter;
    uint64_t const past_carry = (1ULL << relaxed_counter::high_shift) + 3;
    for (uint64_t i = 0; i < past_carry; ++i) counter.increment();
    EXPECT_EQ(counter.value(), past_carry);
    counter.clear();
    EXPECT_EQ(counter.value(), 0u);
    counter.increment();
    EXPECT_EQ(counter.value(), 1u);
}

// Started near 2^31, 2^32 and 2^56, a counter counts on past them. A reader tolerates a high word
// up to 2^31 counts behind, so a high word that increments never update shows first where it must
// wrap itself: at 2^56 the count would come out 2^56 too high.
TEST(relaxed_counter, counts_on_from_a_start_past_2_31_2_32_and_the_wrap_at_2_56) {
    uint64_t const starts[] = {(1ULL << 31) - 3, (1ULL << 32) - 3, (1ULL << 56) - 3};
    for (uint64_t start : starts) {
        relaxed_counter counter(start);
        EXPECT_EQ(counter.value(), start);
        for (int i = 0; i < 6; ++i) counter.increment();
        EXPECT_EQ(counter.value(), (start + 6) & ((1ULL << 56) - 1)) << "from " << start;
    }
}

}  // namespace
