/*
 * Checks the arm edition's older defaults in four ways: spot checks of base values, the scalars
 * and tables derived from them, sane() accepting them while normalize() finds nothing to lower,
 * and score::scale across the phase range they produce.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/eval_values.hpp"
#include "core/score.hpp"
#include "eval_values_fixture.hpp"

// The arm edition's older defaults (eval_defaults_arm.cpp), under the rules that every edition
// shares.

namespace {

using namespace eval_values;

TEST_F(eval_values_test, base_values_spot_checked) {
    // material_values is indexed by piece type, from none (0, 0) through king.
    expect_table(material_values,
                 {{0, 0}, {70, 79}, {366, 362}, {418, 377}, {477, 631}, {1110, 1137}, {20000, 20000}},
                 "material_values");
    expect_table(absolute_pin, {{0, 0}, {0, 3}, {0, 28}, {0, 0}, {0, 0}, {0, 2}, {0, 0}}, "absolute_pin");
    expect_table(hanging_piece, {{0, 0}, {3, 11}, {5, 0}, {5, 21}, {11, 14}, {14, 22}}, "hanging_piece");
    expect_table(backward_pawn_base[1], {{9, 7}, {1, 2}, {2, 1}, {0, 0}}, "backward_pawn_base[1]");
    expect_table(trapped_rook, {{-24, 0}, {-63, 0}}, "trapped_rook");
    // king_check_by_piece is a plain array. Its first six entries are copied into a vector so that
    // gtest prints both sequences whole on a mismatch.
    EXPECT_EQ(std::vector<short>(king_check_by_piece, king_check_by_piece + 6),
              (std::vector<short>{0, 0, 1, 6, 4, 13}));
    EXPECT_EQ(king_melee_attack_by_rook, 0);
    EXPECT_EQ(king_attack_pawn_shield, 71);
    EXPECT_EQ(mobility_queen_rise, score(1, 50));
    EXPECT_EQ(side_to_move, score(6, 0));
    EXPECT_EQ(trapped_bishop, score(-17, -1));
}

TEST_F(eval_values_test, derived_values_from_the_defaults) {
    // The same relations as in the standard edition hold: 2 × 4192 = 8384 for the begin value, and
    // 8384 − 1000 = 7384 for the duration.
    EXPECT_EQ(initial_material, score(4192, 4509));
    EXPECT_EQ(phase_transition_material_begin, 8384);
    EXPECT_EQ(phase_transition_material_end, 1000);
    EXPECT_EQ(phase_transition_duration, 7384);
    EXPECT_EQ(insufficient_material_threshold, 377);
    expect_table(passed_pawn, {{3, 9}, {3, 10}, {3, 10}, {4, 10}, {4, 10}, {3, 10}, {3, 10}, {3, 9}},
                 "passed_pawn");
    expect_table(candidate_passed_pawn,
                 {{9, 21}, {9, 21}, {12, 27}, {15, 34}, {15, 34}, {12, 27}, {9, 21}, {9, 21}},
                 "candidate_passed_pawn");
    // Unlike the standard edition, this knight curve starts negative in both halves and rises to
    // (0, 1) at eight squares.
    expect_table(mobility_knight,
                 {{-27, -46}, {-27, -27}, {-23, -8}, {-19, 1}, {-15, 1}, {-11, 1}, {-7, 1}, {-3, 1}, {0, 1}},
                 "mobility_knight");
}

TEST_F(eval_values_test, king_attack_from_the_defaults) {
    struct entry {
        int index;
        score value;
    };
    // The middle-game half is zero through 15 and jumps to 8 at 16. The end-game half first moves
    // at 101. The middle-game half reaches its top of 237 at 169.
    for (entry e : {entry{0, {0, 0}}, entry{15, {0, 0}}, entry{16, {8, 0}}, entry{20, {12, 0}},
                    entry{30, {25, 0}}, entry{80, {97, 0}}, entry{100, {128, 0}}, entry{101, {129, 1}},
                    entry{168, {235, 68}}, entry{169, {237, 69}}, entry{199, {237, 99}}}) {
        EXPECT_EQ(king_attack[e.index], e.value) << e.index;
    }
}

TEST_F(eval_values_test, defaults_are_sane_and_normal) {
    EXPECT_TRUE(sane());
    // normalize() returns whether it lowered anything, so false means these defaults already meet
    // its ordering rules.
    EXPECT_FALSE(normalize());
}

// The middle game lasts while the material is at least twice one side's initial material.
TEST_F(eval_values_test, middle_game_value_from_the_higher_material_on) {
    score const s(100, -50);
    EXPECT_EQ(s.scale(8384), 100);
    // 256 steps over 7384 points is about 28.8 points per step. Being one point under the begin
    // value does not reach phase 1, so the result is still the middle-game half.
    EXPECT_EQ(s.scale(8383), 100);  // phase 0: 256 steps over 7384 points
    EXPECT_EQ(s.scale(7956), 92);   // phase 14
    // At the end value the phase is complete and only the end-game half remains.
    EXPECT_EQ(s.scale(1000), -50);
}

}  // namespace
