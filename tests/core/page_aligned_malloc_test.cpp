// Table-sized blocks of the platform layer: a block of a huge page (2 MB) or more starts on a
// huge-page boundary, so that the system can back all of it with huge pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/unix.hpp"

namespace {

constexpr uint64_t huge_page = 2ULL << 20;

TEST(page_aligned_malloc_test, a_block_of_a_huge_page_or_more_starts_on_a_huge_page_boundary) {
    uint64_t const page = get_page_size();
    testing::internal::CaptureStderr();
    for (uint64_t const size : {huge_page, huge_page + 1, 9 * huge_page + 3 * page}) {
        // Several at once, so that the mappings do not all happen to start on a boundary.
        unsigned char* blocks[3];
        for (unsigned char*& p : blocks) {
            p = static_cast<unsigned char*>(page_aligned_malloc(size));
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % huge_page, 0u) << size;
            EXPECT_EQ(p[0], 0) << size;
            EXPECT_EQ(p[size - 1], 0) << size;
            std::memset(p, 0xab, size);  // the whole requested size is writable
        }
        for (unsigned char* p : blocks) aligned_free(p);
    }
    // Smaller blocks keep to pages: nothing to align them further for.
    auto* small = static_cast<unsigned char*>(page_aligned_malloc(huge_page - 1));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % page, 0u);
    small[huge_page - 2] = 1;
    aligned_free(small);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every mapping is released whole";
}

}  // namespace
