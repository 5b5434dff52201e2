#include "core/table_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t mib = 1ULL << 20;

bool all_bytes_are(std::vector<unsigned char> const& memory, unsigned char value) {
    return std::all_of(memory.begin(), memory.end(), [value](unsigned char b) { return b == value; });
}

// Sizes below one thread's share, around the block size and not a whole number of blocks.
TEST(table_memory_test, clears_every_byte) {
    for (uint64_t const bytes : {uint64_t{0}, uint64_t{1}, 2 * mib - 1, 2 * mib, 5 * mib + 3}) {
        std::vector<unsigned char> memory(bytes + 1, 0xab);
        EXPECT_TRUE(clear_table_memory(memory.data(), bytes, never_cancelled)) << bytes;
        EXPECT_TRUE(all_bytes_are(std::vector<unsigned char>(memory.begin(), memory.end() - 1), 0)) << bytes;
        EXPECT_EQ(memory.back(), 0xab) << "nothing beyond the size: " << bytes;
    }
}

TEST(table_memory_test, a_set_cancel_writes_nothing_and_reports_it) {
    std::vector<unsigned char> memory(3 * mib, 0xab);
    std::atomic<bool> const cancel{true};
    EXPECT_FALSE(clear_table_memory(memory.data(), memory.size(), cancel));
    EXPECT_TRUE(all_bytes_are(memory, 0xab));
}

// Large enough for a thread per share where there are processors for them; the shares must meet
// without a gap and end at the size.
TEST(table_memory_test, concurrent_clear_of_a_large_table_reaches_every_byte) {
    uint64_t const bytes = 3 * 32 * mib + 3 * mib + 5;
    std::vector<unsigned char> memory(bytes + 1, 0xab);
    EXPECT_TRUE(clear_table_memory(memory.data(), bytes, never_cancelled));
    EXPECT_EQ(std::find(memory.begin(), memory.end() - 1, 0xab) - memory.begin(),
              static_cast<std::ptrdiff_t>(bytes));
    EXPECT_EQ(memory.back(), 0xab);

    std::fill(memory.begin(), memory.end(), 0xab);
    std::atomic<bool> const cancel{true};
    EXPECT_FALSE(clear_table_memory(memory.data(), bytes, cancel));
    EXPECT_TRUE(all_bytes_are(memory, 0xab)) << "no share starts after a cancel";
}

}  // namespace
