/*
 * Exercises how eval_values turns tunable parameters into derived tables. Each test sets
 * parameters and calls update_derived() to rebuild the tables. sane() judges the result, and
 * normalize() lowers parameters that break its ordering rules, returning true when it changed any.
 * The fixture resets everything before and after each test, and init() resets again mid-test so
 * the next case starts from the defaults.
 */
#include "core/eval_values.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/definitions.hpp"
#include "eval_values_fixture.hpp"

namespace {

using namespace eval_values;

TEST_F(eval_values_test, mobility_offsets_outside_the_table) {
    mobility_knight_min = score(0, -23);
    mobility_knight_max = score(35, 4);
    mobility_knight_rise = score(15, 10);
    // The results show how the offset shifts the curve. A middle-game offset of −1 makes entry 0
    // already hold min + rise. An end-game offset of 100 leaves every entry before the rise, at
    // the end-game minimum.
    mobility_knight_offset = score(-1, 100);
    update_derived();
    EXPECT_EQ(mobility_knight[0].mg(), 15);  // min + rise, under the cap
    for (score const& s : mobility_knight) EXPECT_EQ(s.eg(), -23);
}

// Tuned values may push the floating-point terms out of range: they saturate rather than
// converting out of range.
TEST_F(eval_values_test, floating_point_terms_saturate) {
    // Inputs near the limits of short drive the power and exponent terms far past what a short can
    // hold.
    passed_pawn_base[0] = score(30000, -30000);
    passed_pawn_advance_power = score(300, 300);
    king_attack_rise[0] = -30000;
    king_attack_exponent[0] = 300;
    king_attack_max[1] = 30000;
    king_attack_exponent[1] = 32000;
    update_derived();
    // Both halves clamp to the limits of short: 32767 and −32768.
    EXPECT_EQ(advanced_passed_pawn[0][5], score(32767, -32768));
    EXPECT_EQ(advanced_passed_pawn[0][0], score(30000, -30000));
    EXPECT_EQ(king_attack[199].mg(), 0);      // a negative rise bottoms out at zero
    EXPECT_EQ(king_attack[199].eg(), 30000);  // an overflowing power is capped
}

TEST_F(eval_values_test, sane_checks_material_order_and_last_mobility) {
    EXPECT_TRUE(sane());
    // Equal knight and bishop values still count as ordered.
    material_values[pieces::bishop] = material_values[pieces::knight];  // equal values pass
    EXPECT_TRUE(sane());
    // A knight end-game value one above the bishop's breaks the order, and sane() rejects it.
    material_values[pieces::knight].eg() = static_cast<short>(material_values[pieces::bishop].eg() + 1);
    EXPECT_FALSE(sane());
    init();
    mobility_queen_min = score(-27, -100);
    mobility_queen_rise = score(1, 1);
    update_derived();
    // This confirms the setup works before testing sane(): with a rise of 1 from −100, the last
    // queen entry is still negative in the end game, which sane() must reject.
    EXPECT_LT(mobility_queen[27].eg(), 0);
    EXPECT_FALSE(sane());
}

TEST_F(eval_values_test, normalize_lowers_out_of_order_values) {
    EXPECT_FALSE(normalize());

    passed_pawn_base[0] = score(3, 8);
    passed_pawn_base[1] = score(5, 5);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(passed_pawn_base[1], score(1, 2));

    init();
    isolated_pawn_base[0][0] = score(-4, 2);
    isolated_pawn_base[0][2] = score(0, 0);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(isolated_pawn_base[0][2], score(-1, 0));  // -4 / 3 truncates toward zero

    init();
    // Each later shield entry is capped at the one before it, half by half. (40, 2) drops to (31,
    // 2), and (35, 9) then drops to (31, 2) as well, since both of its halves exceed the new entry
    // 1.
    pawn_shield[0] = score(31, 2);
    pawn_shield[1] = score(40, 2);
    pawn_shield[2] = score(35, 9);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(pawn_shield[1], score(31, 2));
    EXPECT_EQ(pawn_shield[2], score(31, 2));

    init();
    // Raised above where the derived tables, not yet recomputed, top out.
    score const knight_top = mobility_knight[8];
    // Both tops are captured from tables built from the defaults. The parameters raised below are
    // not re-derived before normalize() runs.
    short const attack_top = king_attack[199].mg();
    mobility_knight_max = knight_top + score(15, 0);
    king_attack_max[0] = static_cast<short>(attack_top + 100);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(mobility_knight_max, knight_top);
    // The attack maximum is measured from the minimum, so it is lowered to the table's top minus
    // king_attack_min[0].
    EXPECT_EQ(king_attack_max[0], attack_top - king_attack_min[0]);
}

TEST_F(eval_values_test, piece_square_tables_mirror) {
    // Squares are numbered rank by rank from a1 = 0, so e2 = 8 + 4 = 12.
    constexpr int e2 = 12, h2 = 15, d1 = 3, e1 = 4;
    EXPECT_EQ(pst[color::white][pieces::pawn][e2], score(-5, 0));
    EXPECT_EQ(pst[color::white][pieces::pawn][h2], score(-15, 0));
    EXPECT_EQ(pst[color::white][pieces::queen][d1], pst[color::white][pieces::queen][e1]);
    for (int t = pieces::none; t <= pieces::king; ++t) {
        for (int s = 0; s < 64; ++s) {
            // Black's entry for square 63 − s equals White's entry for s, a reflection through the
            // board's centre. For e2 (12) the Black square is 51, which is d7.
            EXPECT_EQ(pst[color::black][t][63 - s], pst[color::white][t][s]);
            if (t == pieces::none) {
                // The row for pieces::none holds zero scores on every square.
                EXPECT_EQ(pst[color::white][t][s], score());
            }
        }
    }
}

}  // namespace
