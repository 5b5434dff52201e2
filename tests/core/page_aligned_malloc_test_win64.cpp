// Table-sized blocks of the Windows x86-64 platform layer keep plain pages: a large block is one
// committed allocation of exactly its size, with nothing reserved to align it further.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

}  // namespace
