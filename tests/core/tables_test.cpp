/*
 * Spot-checks the precomputed board tables against hand-worked squares. Squares are numbered by
 * rank, from a1 = 0 to h8 = 63, so bit n of a set is square n. Index 0 of the per-colour tables is
 * white, whose pawns control squares one rank up.
 */
#include "core/tables.hpp"

#include <gtest/gtest.h>

#include "core/platform.hpp"
#include "core/square_names.hpp"

namespace {

TEST(tables, pawn_control_stays_on_the_board) {
    EXPECT_EQ(pawn_control[0][sq("a2")], bit(sq("b3")));
    EXPECT_EQ(pawn_control[1][sq("h7")], bit(sq("g6")));
    EXPECT_EQ(pawn_control[0][sq("e4")], bit(sq("d5")) | bit(sq("f5")));
    // A white pawn never stands on e1, yet its entry is filled by the same diagonal rule. The
    // entries for the last rank in each pawn's direction are empty.
    EXPECT_EQ(pawn_control[0][sq("e1")],
              bit(sq("d2")) | bit(sq("f2")));  // first rank filled by the same rule
    EXPECT_EQ(pawn_control[0][sq("e8")], 0u);
    EXPECT_EQ(pawn_control[1][sq("e1")], 0u);
}

// The table is symmetric. It holds only the squares strictly between the two squares, on a shared
// rank, file or diagonal. Other pairs, equal squares, adjacent squares and pairs that would need a
// wrap around the edge all give 0.
TEST(tables, between_squares_only_on_shared_lines) {
    uint64_t diagonal = 0;
    for (char const* s : {"b2", "c3", "d4", "e5", "f6", "g7"}) diagonal |= bit(sq(s));
    EXPECT_EQ(between_squares[sq("a1")][sq("h8")], diagonal);
    EXPECT_EQ(between_squares[sq("h8")][sq("a1")], diagonal);
    EXPECT_EQ(between_squares[sq("a1")][sq("a4")], bit(sq("a2")) | bit(sq("a3")));
    EXPECT_EQ(between_squares[sq("h1")][sq("e1")], bit(sq("f1")) | bit(sq("g1")));
    EXPECT_EQ(between_squares[sq("a1")][sq("b3")], 0u);  // a knight's distance
    EXPECT_EQ(between_squares[sq("d4")][sq("e5")], 0u);  // adjacent
    EXPECT_EQ(between_squares[sq("d4")][sq("d4")], 0u);
    EXPECT_EQ(between_squares[sq("h1")][sq("a2")], 0u);  // no wrap around the board's edge
}

// The distance is the larger of the file and rank differences. For h1 to a2 that is 7 files
// against 1 rank, so 7.
TEST(tables, king_distance_is_the_larger_difference) {
    EXPECT_EQ(king_distance[sq("a1")][sq("h8")], 7);
    EXPECT_EQ(king_distance[sq("e4")][sq("f6")], 2);
    EXPECT_EQ(king_distance[sq("e4")][sq("e4")], 0);
    EXPECT_EQ(king_distance[sq("h1")][sq("a2")], 7);
}

TEST(tables, step_tables_and_rays_respect_edges) {
    EXPECT_EQ(possible_king_moves[sq("a1")], bit(sq("a2")) | bit(sq("b1")) | bit(sq("b2")));
    EXPECT_EQ(popcount(possible_king_moves[sq("e4")]), 8u);
    EXPECT_EQ(possible_knight_moves[sq("a1")], bit(sq("b3")) | bit(sq("c2")));
    EXPECT_EQ(possible_knight_moves[sq("h8")], bit(sq("g6")) | bit(sq("f7")));
    EXPECT_EQ(popcount(possible_knight_moves[sq("d4")]), 8u);
    // North of a1 is the rest of the a-file: bits 8, 16, ..., 56, which is 0x0101010101010100. The
    // other rays follow the same pattern from corners.
    EXPECT_EQ(ray_n[sq("a1")], 0x0101010101010100ULL);
    EXPECT_EQ(ray_e[sq("a1")], 0xfeULL);
    EXPECT_EQ(ray_ne[sq("a1")], 0x8040201008040200ULL);
    EXPECT_EQ(ray_nw[sq("h1")], 0x0102040810204000ULL);
    EXPECT_EQ(ray_sw[sq("h8")], 0x0040201008040201ULL);
    EXPECT_EQ(ray_se[sq("a8")], 0x0002040810204080ULL);
    EXPECT_EQ(ray_s[sq("h8")], 0x0080808080808080ULL);
    EXPECT_EQ(ray_w[sq("h8")], 0x7f00000000000000ULL);
    // A ray that leaves the board at once from an edge square is empty.
    EXPECT_EQ(ray_n[sq("e8")] | ray_ne[sq("h4")] | ray_s[sq("e1")] | ray_w[sq("a4")], 0u);
}

TEST(tables, pawn_ranks_and_rook_origins) {
    // 0xff << 16 is rank 3 and 0xff << 40 is rank 6. The en passant masks are rank 5 for white and
    // rank 4 for black.
    EXPECT_EQ(pawn_double_move[0], 0xffULL << 16);
    EXPECT_EQ(pawn_double_move[1], 0xffULL << 40);
    EXPECT_EQ(pawn_enpassant[0], 0xffULL << 32);
    EXPECT_EQ(pawn_enpassant[1], 0xffULL << 24);
    EXPECT_EQ(kingside_rook_origin[0], sq("h1"));
    EXPECT_EQ(kingside_rook_origin[1], sq("h8"));
    EXPECT_EQ(queenside_rook_origin[0], sq("a1"));
    EXPECT_EQ(queenside_rook_origin[1], sq("a8"));
}

}  // namespace
