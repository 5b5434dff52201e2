#include "core/relaxed_word.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// The arm edition reads and writes each table word as two 32-bit halves; the word keeps the place
// and byte order of a 64-bit store, so the tables' layout is the same in every edition.

namespace {

TEST(relaxed_word, halves_keep_the_layout_of_the_64_bit_word) {
    uint64_t const values[] = {0, 0x0123456789abcdefULL, 0xffffffff00000000ULL, 0x00000000ffffffffULL, ~0ULL};
    for (uint64_t value : values) {
        alignas(8) uint64_t stored = 0;
        store_relaxed(stored, value);
        EXPECT_EQ(std::memcmp(&stored, &value, sizeof value), 0) << std::hex << value;

        alignas(8) uint64_t written;
        std::memcpy(&written, &value, sizeof value);
        EXPECT_EQ(load_relaxed(written), value) << std::hex << value;
    }
}

}  // namespace
