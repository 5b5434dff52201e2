/*
 * Pins the standard edition's derived evaluation scalars and tables to exact numbers, so a change
 * to any default or to the rules that derive tables from them fails here with the table name and
 * index. Every test runs under the eval_values_test fixture, which rebuilds the piece-square
 * tables and resets the values before the test and resets them again afterwards. expect_table
 * first asserts that the table length matches the expected list, then compares entry by entry.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/eval_values.hpp"
#include "eval_values_fixture.hpp"

// The standard edition's defaults (eval_defaults.cpp), as the derived tables show them.

namespace {

using namespace eval_values;

TEST_F(eval_values_test, derived_scalars_from_the_defaults) {
    // The expected scalars keep two relations: the begin value is twice the middle-game half of
    // initial_material (2 × 3978 = 7956), and the duration is begin minus end (7956 − 1000 =
    // 6956).
    EXPECT_EQ(initial_material, score(3978, 4188));
    EXPECT_EQ(phase_transition_material_begin, 7956);
    EXPECT_EQ(phase_transition_material_end, 1000);
    EXPECT_EQ(phase_transition_duration, 6956);
    EXPECT_EQ(insufficient_material_threshold, 369);
}

TEST_F(eval_values_test, derived_pawn_tables_from_the_defaults) {
    // Each pawn table has one entry per file, a to h, and every row expected here is
    // mirror-symmetric about the centre. A mismatch on one wing only therefore points at file
    // indexing rather than at the values.
    expect_table(doubled_pawn[0],
                 {{-7, -9}, {-8, -10}, {-9, -13}, {-10, -16}, {-10, -16}, {-9, -13}, {-8, -10}, {-7, -9}},
                 "doubled_pawn[0]");
    expect_table(doubled_pawn[1],
                 {{-9, 0}, {-12, 0}, {-12, 0}, {-12, 0}, {-12, 0}, {-12, 0}, {-12, 0}, {-9, 0}},
                 "doubled_pawn[1]");
    expect_table(passed_pawn, {{3, 8}, {3, 10}, {3, 10}, {3, 10}, {3, 10}, {3, 10}, {3, 10}, {3, 8}},
                 "passed_pawn");
    expect_table(isolated_pawn[0],
                 {{-15, -2}, {-19, -2}, {-22, -2}, {-26, -2}, {-26, -2}, {-22, -2}, {-19, -2}, {-15, -2}},
                 "isolated_pawn[0]");
    expect_table(isolated_pawn[1],
                 {{-7, -16}, {-8, -18}, {-10, -18}, {-10, -18}, {-10, -18}, {-10, -18}, {-8, -18}, {-7, -16}},
                 "isolated_pawn[1]");
    // Connected pawns get the same score on every file, so these rows are built as eight copies
    // rather than listed.
    expect_table(connected_pawn[0], std::vector<score>(8, score(0, 1)), "connected_pawn[0]");
    expect_table(connected_pawn[1], std::vector<score>(8, score(5, 1)), "connected_pawn[1]");
    expect_table(candidate_passed_pawn,
                 {{9, 18}, {9, 18}, {12, 24}, {15, 30}, {15, 30}, {12, 24}, {9, 18}, {9, 18}},
                 "candidate_passed_pawn");
    expect_table(backward_pawn[0],
                 {{-9, 0}, {-12, 0}, {-14, 0}, {-15, 0}, {-15, 0}, {-14, 0}, {-12, 0}, {-9, 0}},
                 "backward_pawn[0]");
    expect_table(backward_pawn[1],
                 {{-9, -7}, {-9, -9}, {-11, -9}, {-14, -10}, {-14, -10}, {-11, -9}, {-9, -9}, {-9, -7}},
                 "backward_pawn[1]");
    // Only files a, d and h are spot-checked. Each row has six entries, and its first entry equals
    // passed_pawn on the same file: {3, 8} on a and h, {3, 10} on d.
    expect_table(advanced_passed_pawn[0], {{3, 8}, {6, 16}, {15, 31}, {33, 53}, {58, 79}, {91, 109}},
                 "advanced_passed_pawn[a]");
    expect_table(advanced_passed_pawn[3], {{3, 10}, {6, 20}, {15, 39}, {33, 66}, {58, 99}, {91, 137}},
                 "advanced_passed_pawn[d]");
    expect_table(advanced_passed_pawn[7], {{3, 8}, {6, 16}, {15, 31}, {33, 53}, {58, 79}, {91, 109}},
                 "advanced_passed_pawn[h]");
}

TEST_F(eval_values_test, derived_mobility_from_the_defaults) {
    // There are nine entries, one for each count of reachable squares from 0 to 8. The middle-game
    // half climbs by 15 and stops at 35. The end-game half stays at −23 for three entries, then
    // climbs by 10 and stops at 4.
    expect_table(mobility_knight,
                 {{0, -23}, {15, -23}, {30, -23}, {35, -13}, {35, -3}, {35, 4}, {35, 4}, {35, 4}, {35, 4}},
                 "mobility_knight");
    // There are fourteen entries, for 0 to 13 squares. The middle-game half climbs by 5 until it
    // reaches 19. The end-game half climbs by 10 until it is capped at 0.
    expect_table(mobility_bishop,
                 {{-26, -63},
                  {-21, -53},
                  {-16, -43},
                  {-11, -33},
                  {-6, -23},
                  {-1, -13},
                  {4, -3},
                  {9, 0},
                  {14, 0},
                  {19, 0},
                  {19, 0},
                  {19, 0},
                  {19, 0},
                  {19, 0}},
                 "mobility_bishop");
    // There are fifteen entries, for 0 to 14 squares. Both halves stay flat at first, then climb
    // to their caps of 0.
    expect_table(mobility_rook,
                 {{-11, -56},
                  {-11, -56},
                  {-11, -56},
                  {-11, -50},
                  {-11, -44},
                  {-11, -38},
                  {-11, -32},
                  {-5, -26},
                  {0, -20},
                  {0, -14},
                  {0, -8},
                  {0, -2},
                  {0, 0},
                  {0, 0},
                  {0, 0}},
                 "mobility_rook");
    std::vector<score> queen = {{-27, -57}, {-26, -18}};
    // For entries 2 to 27 the expected value is (i − 27, 0). That runs from (−25, 0) up to (0, 0)
    // at index 27, the 28th entry.
    for (short i = 2; i < 28; ++i) queen.push_back(score(static_cast<short>(i - 27), 0));
    expect_table(mobility_queen, queen, "mobility_queen");
}

TEST_F(eval_values_test, king_attack_from_the_defaults) {
    struct entry {
        int index;
        score value;
    };
    // The indices bracket the points where the curve changes. The middle-game half is zero through
    // index 20 and first moves at 21. The end-game half first moves at 97. By index 105 the
    // middle-game half already sits at its top of 158, and it is still 158 at 199.
    for (entry e :
         {entry{0, {0, 0}}, entry{20, {0, 0}}, entry{21, {1, 0}}, entry{30, {13, 0}}, entry{80, {106, 0}},
          entry{96, {139, 0}}, entry{97, {141, 1}}, entry{105, {158, 9}}, entry{199, {158, 103}}}) {
        // Streaming e.index names the failing index in the failure message.
        EXPECT_EQ(king_attack[e.index], e.value) << e.index;
    }
}

}  // namespace
