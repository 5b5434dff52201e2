#include "search/seen_positions.hpp"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t r = 0x100, a = 0xa, b = 0xb, c = 0xc, d = 0xd;

TEST(seen_positions, fresh_history_sees_its_root_four_plies_on) {
    seen_positions seen(r);
    EXPECT_TRUE(seen.is_two_fold(r, 4));
    EXPECT_FALSE(seen.is_two_fold(r, 3));
    EXPECT_FALSE(seen.is_two_fold(r, 2));
    EXPECT_EQ(seen.root_position(), 0u);
    EXPECT_EQ(seen.null_move_position(), 0u);
}

TEST(seen_positions, walk_looks_at_every_second_position_only) {
    seen_positions seen(r);
    for (uint64_t h : {a, b, c, d}) seen.push_root(h);
    EXPECT_EQ(seen.root_position(), 4u);
    EXPECT_TRUE(seen.is_two_fold(a, 1));   // index 1
    EXPECT_FALSE(seen.is_two_fold(b, 1));  // index 1 holds a; -1 is not looked at
    EXPECT_TRUE(seen.is_two_fold(b, 2));
    EXPECT_TRUE(seen.is_two_fold(r, 2));  // index 2, then 0
    EXPECT_TRUE(seen.is_two_fold(d, 4));  // the root itself, four plies back
}

TEST(seen_positions, search_line_entries_take_part) {
    seen_positions seen(r);
    seen.push_root(a);
    seen.set(b, 1);
    seen.set(c, 2);
    EXPECT_TRUE(seen.is_two_fold(a, 4));  // index 1 + 4 - 4
    EXPECT_TRUE(seen.is_two_fold(b, 5));
    EXPECT_FALSE(seen.is_two_fold(c, 5));
    EXPECT_FALSE(seen.is_three_fold(a, 4));
    seen.set(a, 4);
    seen.set(b, 5);
    seen.set(c, 6);
    seen.set(d, 7);
    EXPECT_TRUE(seen.is_three_fold(a, 8));  // indices 5 and 1
}

TEST(seen_positions, pop_and_reset_move_the_root) {
    seen_positions seen(r);
    for (uint64_t h : {a, b, c}) seen.push_root(h);
    seen.pop_root(1);
    EXPECT_EQ(seen.root_position(), 2u);
    seen.pop_root(5);
    EXPECT_EQ(seen.root_position(), 0u);
    seen.push_root(a);
    seen.reset_root(d);
    EXPECT_EQ(seen.root_position(), 0u);
    EXPECT_TRUE(seen.is_two_fold(d, 4));
    EXPECT_FALSE(seen.is_two_fold(r, 4));
}

TEST(seen_positions, played_moves_push_unless_they_cannot_be_undone) {
    auto const played = [](pieces::type piece, pieces::type captured) {
        move m{};
        m.piece = piece;
        m.captured_piece = captured;
        return m;
    };
    struct case_ {
        move m;
        unsigned int root_after;  // after a quiet knight move to a
    };
    for (case_ const c : {case_{played(pieces::knight, pieces::none), 2}, case_{played(pieces::pawn, pieces::none), 0},
                          case_{played(pieces::bishop, pieces::rook), 0}}) {
        seen_positions seen(r);
        seen.record_root_move(played(pieces::knight, pieces::none), a);
        seen.record_root_move(c.m, b);
        EXPECT_EQ(seen.root_position(), c.root_after) << int(c.m.piece) << " takes " << int(c.m.captured_piece);
    }
}

TEST(seen_positions, null_move_block_hides_the_history_before_the_null_move) {
    seen_positions seen(r);
    for (uint64_t h = 1; h <= 10; ++h) seen.push_root(h);
    ASSERT_EQ(seen.root_position(), 10u);
    seen.set(a, 1);
    seen.set(b, 2);
    EXPECT_TRUE(seen.is_two_fold(8, 4));  // index 10, 8
    {
        null_move_block block(seen, 3);
        EXPECT_EQ(seen.null_move_position(), 12u);
        EXPECT_FALSE(seen.is_two_fold(8, 4));
        EXPECT_FALSE(seen.is_two_fold(a, 5));  // index 11
        seen.set(c, 4);
        EXPECT_TRUE(seen.is_two_fold(b, 6));   // index 12 still counts
        EXPECT_FALSE(seen.is_two_fold(c, 6));  // index 12 only
    }
    EXPECT_EQ(seen.null_move_position(), 0u);
    EXPECT_TRUE(seen.is_two_fold(8, 4));
}

// A long game: the history slides instead of running past its end, and the positions it keeps
// stay at the distances the walk expects.
TEST(seen_positions, long_game_keeps_the_recent_history_in_range) {
    seen_positions seen(1);
    for (uint64_t h = 2; h <= 1000; ++h) {
        seen.push_root(h);
        ASSERT_LE(seen.root_position() + seen_positions::search_plies, seen_positions::capacity - 1);
    }
    EXPECT_EQ(seen.root_position(), seen_positions::max_root_position);
    // The search can still enter its whole line.
    for (int ply = 1; ply < static_cast<int>(seen_positions::search_plies); ++ply) seen.set(5000 + ply, ply);

    // Position 998 was reached two plies before the root (1000): same side to move as after a
    // move at ply 2, at an odd distance from a move at ply 1.
    EXPECT_TRUE(seen.is_two_fold(998, 2));
    EXPECT_FALSE(seen.is_two_fold(998, 1));
    EXPECT_TRUE(seen.is_two_fold(1000 - 140, 2));
    EXPECT_FALSE(seen.is_two_fold(2, 2));  // long forgotten

    seen.push_root(1001);
    EXPECT_EQ(seen.root_position(), seen_positions::max_root_position - 1);
    EXPECT_TRUE(seen.is_two_fold(998, 1));
    EXPECT_FALSE(seen.is_two_fold(998, 2));
    EXPECT_TRUE(seen.is_two_fold(1001, 4));
}

}  // namespace
