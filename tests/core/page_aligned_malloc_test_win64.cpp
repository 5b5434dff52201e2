// Table-sized blocks of the Windows x86-64 platform layer keep plain pages: a large block is one
// committed allocation of exactly its size, with nothing reserved to align it further. A replaced
// table goes back gradually: nothing of it while a search holds the release, all of it at once
// when hurried.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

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

// Several of the pieces that the release gives back one at a time.
constexpr unsigned long long released_block_bytes = 192ULL << 20;

MEMORY_BASIC_INFORMATION region_at(void* p) {
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
    return info;
}

// Unpaced, the first piece goes back within a few milliseconds: a release that ignored the hold
// shows long before the check ends.
TEST(page_aligned_malloc_test, a_held_release_gives_nothing_back_until_it_is_hurried) {
    void* const p = page_aligned_malloc(released_block_bytes);
    ASSERT_NE(p, nullptr);
    std::atomic<bool> hold{true};
    std::atomic<bool> hurry{false};
    std::thread releasing([&] { aligned_free_gradually(p, hold, hurry); });
    auto const checked_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    bool whole = true;
    while (whole && std::chrono::steady_clock::now() < checked_until) {
        MEMORY_BASIC_INFORMATION const info = region_at(p);
        whole = info.State == MEM_COMMIT && info.RegionSize == released_block_bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(whole) << "a piece went back while the release was held";
    hurry = true;
    releasing.join();
    EXPECT_EQ(region_at(p).State, static_cast<DWORD>(MEM_FREE));
}

TEST(page_aligned_malloc_test, a_release_left_alone_gives_the_whole_block_back) {
    void* const p = page_aligned_malloc(released_block_bytes);
    ASSERT_NE(p, nullptr);
    static_cast<unsigned char*>(p)[released_block_bytes - 1] = 1;
    std::atomic<bool> const hold{false};
    std::atomic<bool> const hurry{false};
    aligned_free_gradually(p, hold, hurry);
    EXPECT_EQ(region_at(p).State, static_cast<DWORD>(MEM_FREE));
}

}  // namespace
