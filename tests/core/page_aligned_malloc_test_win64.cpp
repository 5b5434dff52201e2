// Table-sized blocks of the Windows x86-64 platform layer keep plain pages: a large block is one
// committed allocation of exactly its size, with nothing reserved to align it further. A replaced
// table goes back gradually, a piece at a time, and all of it at once when hurried.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/unix.hpp"

namespace {

TEST(page_aligned_malloc_test, a_table_sized_block_is_one_plain_allocation) {
    uint64_t const page = get_page_size();
    for (uint64_t const size : {2ULL << 20, (9ULL << 20) + 3 * page}) {
        auto* p = static_cast<unsigned char*>(page_aligned_malloc(size));
        ASSERT_NE(p, nullptr) << size;
        MEMORY_BASIC_INFORMATION info;
        ASSERT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
        EXPECT_EQ(info.AllocationBase, p) << size;
        EXPECT_EQ(info.RegionSize, (size + page - 1) / page * page) << size;
        p[size - 1] = 1;
        aligned_free(p);
    }
}

// Thirty-two of the pieces that the release gives back one at a time, committed but never
// touched, so that giving them back at once takes well under a millisecond.
constexpr unsigned long long released_block_bytes = 2ULL << 30;

MEMORY_BASIC_INFORMATION region_at(void* p) {
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
    return info;
}

// Left alone, the release pauses a millisecond or more before each of the 32 pieces; hurried, it
// gives everything back at once. Either way the whole block goes back.
TEST(page_aligned_malloc_test, a_release_goes_a_piece_at_a_time_until_it_is_hurried) {
    for (bool const hurried : {false, true}) {
        SCOPED_TRACE(hurried ? "hurried" : "left alone");
        void* const p = page_aligned_malloc(released_block_bytes);
        ASSERT_NE(p, nullptr);
        static_cast<unsigned char*>(p)[released_block_bytes - 1] = 1;
        std::atomic<bool> const hurry{hurried};
        auto const start = std::chrono::steady_clock::now();
        aligned_free_gradually(p, hurry);
        auto const took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(region_at(p).State, static_cast<DWORD>(MEM_FREE));
        if (!hurried) EXPECT_GE(took, std::chrono::milliseconds(8)) << "the block went back at once";
    }
}

}  // namespace
