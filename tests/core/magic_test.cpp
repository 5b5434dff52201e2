#include "core/magic.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "core/platform.hpp"
#include "core/square_names.hpp"

namespace {

// The slow way: walk each line square by square up to the first occupied square.
uint64_t walk(int square, uint64_t occupancy, int const (&directions)[4][2]) {
    uint64_t attacks = 0;
    for (auto const& d : directions) {
        for (int r = square / 8 + d[0], f = square % 8 + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
             r += d[0], f += d[1]) {
            attacks |= bit(r * 8 + f);
            if (occupancy & bit(r * 8 + f)) break;
        }
    }
    return attacks;
}

constexpr int rook_lines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int bishop_lines[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

class magic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { init_magic(); }
};

TEST_F(magic, matches_a_ray_walk_for_random_occupancies) {
    std::mt19937_64 rng(7);
    for (int square = 0; square < 64; ++square) {
        for (int i = 0; i < 400; ++i) {
            // Sparse and dense boards alike.
            uint64_t occupancy = rng();
            if (i % 3 == 0) occupancy &= rng();
            if (i % 3 == 1) occupancy &= rng() & rng();
            ASSERT_EQ(rook_magic(square, occupancy), walk(square, occupancy, rook_lines)) << square;
            ASSERT_EQ(bishop_magic(square, occupancy), walk(square, occupancy, bishop_lines)) << square;
        }
    }
}

TEST_F(magic, book_cases) {
    EXPECT_EQ(popcount(rook_magic(sq("a1"), 0)), 14u);
    uint64_t const blocked =
        bit(sq("a2")) | bit(sq("a3")) | bit(sq("a4")) | bit(sq("b1")) | bit(sq("c1")) | bit(sq("d1"));
    EXPECT_EQ(rook_magic(sq("a1"), bit(sq("a4")) | bit(sq("d1"))), blocked);
    // Pieces behind the first blocker change nothing.
    EXPECT_EQ(rook_magic(sq("a1"), bit(sq("a4")) | bit(sq("a6")) | bit(sq("d1")) | bit(sq("f1"))), blocked);
    EXPECT_EQ(popcount(bishop_magic(sq("d4"), 0)), 13u);
    // The outer ring is outside every bishop mask.
    EXPECT_EQ(bishop_magic(sq("d4"), 0xff818181818181ffULL), bishop_magic(sq("d4"), 0));
}

// Every subset of a mask has an index of its own, so no attack set is ever overwritten.
TEST(magic_values, multipliers_map_every_subset_to_its_own_index) {
    for (int square = 0; square < 64; ++square) {
        for (auto [mask, multiplier, shift] :
             {std::tuple{rook_magic_mask[square], rook_magic_multiplier[square], rook_magic_shift[square]},
              std::tuple{bishop_magic_mask[square], bishop_magic_multiplier[square],
                         bishop_magic_shift[square]}}) {
            std::vector<bool> seen(size_t{1} << (64 - shift));
            uint64_t subset = 0;
            do {
                uint64_t const index = (subset * multiplier) >> shift;
                ASSERT_FALSE(seen[index]) << "square " << square;
                seen[index] = true;
                subset = (subset - mask) & mask;
            } while (subset != 0);
        }
    }
}

TEST(magic_values, masks_shifts_and_table_sizes) {
    EXPECT_EQ(rook_magic_mask[sq("a1")], 0x000101010101017eULL);  // a2 to a7 and b1 to g1
    for (int square = 0; square < 64; ++square) {
        EXPECT_EQ(rook_magic_shift[square], 64 - popcount(rook_magic_mask[square]));
        EXPECT_EQ(bishop_magic_shift[square], 64 - popcount(bishop_magic_mask[square]));
        EXPECT_EQ(bishop_magic_mask[square] & 0xff818181818181ffULL, 0u);
    }
    EXPECT_EQ(rook_magic_shift[sq("a1")], 52u);
    EXPECT_EQ(rook_magic_shift[sq("d1")], 53u);
    EXPECT_EQ(rook_magic_shift[sq("d4")], 54u);
    EXPECT_EQ(bishop_magic_shift[sq("h8")], 58u);
    EXPECT_EQ(bishop_magic_shift[sq("c3")], 57u);
    EXPECT_EQ(bishop_magic_shift[sq("e5")], 55u);
    EXPECT_EQ(bishop_magic_shift[sq("b4")], 59u);
    EXPECT_EQ(rook_magic_table_size, 102400u);
    EXPECT_EQ(bishop_magic_table_size, 5248u);
    EXPECT_EQ(rook_magic_offsets[0], 0u);
    EXPECT_EQ(rook_magic_offsets[1], 4096u);
}

}  // namespace
