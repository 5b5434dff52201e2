/*
 * Tests the history counters, which are keyed by colour, piece type and target square. A counter
 * reads as 2^24 times its cuts divided by its tries, and starts at one cut in one try. record_cut
 * counts each move of a range as tried and the last one as a cut. reduce shrinks both counts, and
 * clear restores fresh counters. Every worked count in the comments follows from this formula.
 */
#include "search/history.hpp"

#include <gtest/gtest.h>

namespace {

move quiet(pieces::type piece, unsigned char source, unsigned char target) {
    move m{};
    m.piece = piece;
    m.source = source;
    m.target = target;
    return m;
}

// 2^24 is the value of a counter whose every try was a cut.
constexpr uint64_t always_cuts = 1ULL << 24;

TEST(history, a_fresh_counter_reads_as_always_cutting) {
    history h;
    EXPECT_EQ(h.get_value(quiet(pieces::knight, 6, 21), color::white), always_cuts);
    EXPECT_EQ(h.get_value(quiet(pieces::king, 60, 61), color::black), always_cuts);
}

TEST(history, record_cut_counts_every_move_as_tried_and_the_last_as_cut) {
    history h;
    move_info const tried[] = {{quiet(pieces::pawn, 8, 16), 0},
                               {quiet(pieces::knight, 1, 18), 0},
                               {quiet(pieces::bishop, 5, 12), 0}};
    // Only the last move, the bishop to 12, gets the extra cut.
    h.record_cut(tried, tried + 3, color::white);
    EXPECT_EQ(h.get_value(tried[0].m, color::white), always_cuts / 2);  // cut 1, all 2
    EXPECT_EQ(h.get_value(tried[1].m, color::white), always_cuts / 2);
    EXPECT_EQ(h.get_value(tried[2].m, color::white), always_cuts);  // cut 2, all 2
    EXPECT_EQ(h.get_value(tried[2].m, color::white), 16777216u);
    // Keys are by colour, piece type and target only.
    EXPECT_EQ(h.get_value(quiet(pieces::bishop, 19, 12), color::white), always_cuts);
    EXPECT_EQ(h.get_value(tried[2].m, color::black), always_cuts);
    EXPECT_EQ(h.get_value(quiet(pieces::knight, 1, 18), color::black), always_cuts);

    // Counted three times among the tries and cut once: cut 2, all 4.
    h.record_cut(tried, tried + 2, color::white);
    h.record_cut(tried, tried + 1, color::white);
    // 2^24 · 2 / 4 = 8388608.
    EXPECT_EQ(h.get_value(tried[0].m, color::white), 8388608u);
}

TEST(history, reduce_halves_counters_keeping_them_above_zero) {
    history h;
    move const a = quiet(pieces::rook, 0, 3);
    move const b = quiet(pieces::queen, 3, 35);
    move_info const a_twice_then_b[] = {{a, 0}, {a, 0}, {b, 0}};
    h.record_cut(a_twice_then_b, a_twice_then_b + 3, color::black);  // a: cut 1, all 3
    EXPECT_EQ(h.get_value(a, color::black), always_cuts / 3);
    // Both cases fit halving and adding one: a try count of 3 becomes 2, 10 becomes 6, and cut
    // counts of 1 and 2 stay 1 and 2.
    h.reduce();  // a: cut 1 -> 1, all 3 -> 2
    EXPECT_EQ(h.get_value(a, color::black), always_cuts / 2);

    history g;
    move_info b_nine_times[9];
    for (auto& entry : b_nine_times) entry = {b, 0};
    // Each of the nine entries adds a try, and only the last adds a cut, which brings the fresh 1
    // in 1 to 2 cuts in 10 tries.
    g.record_cut(b_nine_times, b_nine_times + 9, color::white);  // b: cut 2, all 10
    g.reduce();                                                  // b: cut 2, all 6
    EXPECT_EQ(g.get_value(b, color::white), 2 * always_cuts / 6);

    // clear brings the counter back to its fresh value.
    g.clear();
    EXPECT_EQ(g.get_value(b, color::white), always_cuts);
}

}  // namespace
