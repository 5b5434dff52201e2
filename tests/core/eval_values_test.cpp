#include "core/eval_values.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/definitions.hpp"

namespace {

using namespace eval_values;

class eval_values_test : public ::testing::Test {
protected:
    void SetUp() override {
        init_pst();
        init();
    }
    // Leave the defaults for the tests that follow.
    void TearDown() override { init(); }
};

template <size_t N>
void expect_table(score const (&table)[N], std::vector<score> const& expected, char const* name) {
    ASSERT_EQ(N, expected.size()) << name;
    for (size_t i = 0; i < N; ++i)
        EXPECT_EQ(table[i], expected[i]) << name << "[" << i << "] is " << table[i];
}

TEST_F(eval_values_test, derived_scalars_from_the_defaults) {
    EXPECT_EQ(initial_material, score(3978, 4188));
    EXPECT_EQ(phase_transition_material_begin, 7956);
    EXPECT_EQ(phase_transition_material_end, 1000);
    EXPECT_EQ(phase_transition_duration, 6956);
    EXPECT_EQ(insufficient_material_threshold, 369);
}

TEST_F(eval_values_test, derived_pawn_tables_from_the_defaults) {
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
    expect_table(advanced_passed_pawn[0], {{3, 8}, {6, 16}, {15, 31}, {33, 53}, {58, 79}, {91, 109}},
                 "advanced_passed_pawn[a]");
    expect_table(advanced_passed_pawn[3], {{3, 10}, {6, 20}, {15, 39}, {33, 66}, {58, 99}, {91, 137}},
                 "advanced_passed_pawn[d]");
    expect_table(advanced_passed_pawn[7], {{3, 8}, {6, 16}, {15, 31}, {33, 53}, {58, 79}, {91, 109}},
                 "advanced_passed_pawn[h]");
}

TEST_F(eval_values_test, derived_mobility_from_the_defaults) {
    expect_table(mobility_knight,
                 {{0, -23}, {15, -23}, {30, -23}, {35, -13}, {35, -3}, {35, 4}, {35, 4}, {35, 4}, {35, 4}},
                 "mobility_knight");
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
    for (short i = 2; i < 28; ++i) queen.push_back(score(static_cast<short>(i - 27), 0));
    expect_table(mobility_queen, queen, "mobility_queen");
}

TEST_F(eval_values_test, king_attack_from_the_defaults) {
    struct entry {
        int index;
        score value;
    };
    for (entry e :
         {entry{0, {0, 0}}, entry{20, {0, 0}}, entry{21, {1, 0}}, entry{30, {13, 0}}, entry{80, {106, 0}},
          entry{96, {139, 0}}, entry{97, {141, 1}}, entry{105, {158, 9}}, entry{199, {158, 103}}}) {
        EXPECT_EQ(king_attack[e.index], e.value) << e.index;
    }
}

TEST_F(eval_values_test, mobility_offsets_outside_the_table) {
    mobility_knight_offset = score(-1, 100);
    update_derived();
    EXPECT_EQ(mobility_knight[0].mg(), 15);  // min + rise, under the cap
    for (score const& s : mobility_knight) EXPECT_EQ(s.eg(), -23);
}

// Tuned values may push the floating-point terms out of range: they saturate rather than
// converting out of range.
TEST_F(eval_values_test, floating_point_terms_saturate) {
    passed_pawn_base[0] = score(30000, -30000);
    passed_pawn_advance_power = score(300, 300);
    king_attack_rise[0] = -30000;
    king_attack_exponent[0] = 300;
    king_attack_max[1] = 30000;
    king_attack_exponent[1] = 32000;
    update_derived();
    EXPECT_EQ(advanced_passed_pawn[0][5], score(32767, -32768));
    EXPECT_EQ(advanced_passed_pawn[0][0], score(30000, -30000));
    EXPECT_EQ(king_attack[199].mg(), 0);      // a negative rise bottoms out at zero
    EXPECT_EQ(king_attack[199].eg(), 30000);  // an overflowing power is capped
}

TEST_F(eval_values_test, sane_checks_material_order_and_last_mobility) {
    EXPECT_TRUE(sane());
    material_values[pieces::bishop] = material_values[pieces::knight];  // equal values pass
    EXPECT_TRUE(sane());
    material_values[pieces::knight].eg() = static_cast<short>(material_values[pieces::bishop].eg() + 1);
    EXPECT_FALSE(sane());
    init();
    mobility_queen_min = score(-27, -100);
    mobility_queen_rise = score(1, 1);
    update_derived();
    EXPECT_LT(mobility_queen[27].eg(), 0);
    EXPECT_FALSE(sane());
}

TEST_F(eval_values_test, normalize_lowers_out_of_order_values) {
    EXPECT_FALSE(normalize());

    passed_pawn_base[1] = score(5, 5);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(passed_pawn_base[1], score(1, 2));

    init();
    isolated_pawn_base[0][0] = score(-4, 2);
    isolated_pawn_base[0][2] = score(0, 0);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(isolated_pawn_base[0][2], score(-1, 0));  // -4 / 3 truncates toward zero

    init();
    pawn_shield[1] = score(40, 2);
    pawn_shield[2] = score(35, 9);
    EXPECT_TRUE(normalize());
    EXPECT_EQ(pawn_shield[1], score(31, 2));
    EXPECT_EQ(pawn_shield[2], score(31, 2));

    init();
    mobility_knight_max = score(50, 4);  // the derived table still tops out at 35
    king_attack_max[0] = 300;            // as is king_attack[199] at 158
    EXPECT_TRUE(normalize());
    EXPECT_EQ(mobility_knight_max, score(35, 4));
    EXPECT_EQ(king_attack_max[0], 158);
}

TEST_F(eval_values_test, piece_square_tables_mirror) {
    constexpr int e2 = 12, h2 = 15, d1 = 3, e1 = 4;
    EXPECT_EQ(pst[color::white][pieces::pawn][e2], score(-5, 0));
    EXPECT_EQ(pst[color::white][pieces::pawn][h2], score(-15, 0));
    EXPECT_EQ(pst[color::white][pieces::queen][d1], pst[color::white][pieces::queen][e1]);
    for (int t = pieces::none; t <= pieces::king; ++t) {
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(pst[color::black][t][63 - s], pst[color::white][t][s]);
            if (t == pieces::none) {
                EXPECT_EQ(pst[color::white][t][s], score());
            }
        }
    }
}

}  // namespace
