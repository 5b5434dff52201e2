/*
 * Checks the score that packs a middle-game part and an end-game part. The tests cover blending
 * the two parts by remaining material between two phase bounds, wrapping 16-bit arithmetic on each
 * part, writing to either part, and stream output. The scale fixture fixes the phase bounds before
 * each test and restores the defaults afterwards.
 */
#include "core/score.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/eval_values.hpp"

namespace {

class score_scale : public ::testing::Test {
protected:
    // The cases are counted with these phase bounds; each edition's defaults give their own.
    void SetUp() override {
        eval_values::init();
        eval_values::phase_transition_material_begin = 7956;
        eval_values::phase_transition_material_end = 1000;
        // The phase comments below agree with (7956 - material) * 256 / 6956, truncated. For
        // example, 4478 gives 3478 * 256 / 6956 = 128, 1001 gives 255, and 7955 gives 0.
        eval_values::phase_transition_duration = 6956;
    }
    void TearDown() override { eval_values::init(); }
};

TEST_F(score_scale, blends_by_material_with_truncating_halves) {
    struct scale_case {
        short material;
        score s;
        short expected;
    };
    scale_case const cases[] = {
        {7956, score(100, -50), 100},  // at the middle-game bound
        {9000, score(100, -50), 100},
        {7955, score(100, -50), 100},  // phase 0
        {1000, score(100, -50), -50},  // at the end-game bound
        {0, score(100, -50), -50},
        {1001, score(100, -50), -49},  // phase 255
        {4478, score(100, -50), 25},   // phase 128
        {4478, score(-1, 0), 0},
        {4478, score(-3, -3), -2},  // each half truncates toward zero on its own
        {3000, score(57, 91), 80},  // phase 182
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.s.scale(c.material), c.expected) << "material " << c.material << ", score " << c.s;
    }
}

TEST(score, arithmetic_wraps_per_part) {
    // Each part wraps as a 16-bit value: 30000 + 30000 = 60000, and 60000 - 65536 = -5536. The
    // end-game part is unaffected.
    EXPECT_EQ(score(30000, 0) + score(30000, 0), score(-5536, 0));
    EXPECT_EQ(score(-30000, 1) - score(30000, 1), score(5536, 0));
    // -(-32768) does not fit in 16 bits and wraps back to -32768, while the end-game part negates
    // normally.
    EXPECT_EQ(-score(-32768, 5), score(-32768, -5));
    // A short multiplier scales both parts: 300 * 200 = 60000 wraps to -5536, and -2 * 200 = -400.
    EXPECT_EQ(score(300, -2) * short(200), score(-5536, -400));
    // Multiplying two scores works part by part.
    EXPECT_EQ(score(3, -4) * score(5, 6), score(15, -24));
    score s(1, 2);
    s += score(10, 20);
    s -= score(1, 1);
    EXPECT_EQ(s, score(10, 21));
    EXPECT_NE(s, score(10, 22));
}

TEST(score, single_parts_are_writable) {
    score s(1, 2);
    s.mg() = 7;
    s.eg() = -7;
    EXPECT_EQ(s, score(7, -7));
}

TEST(score, streams_both_parts_without_line_end) {
    std::ostringstream out;
    out << score(39, 36);
    // The two parts are separated by one space, with no line end.
    EXPECT_EQ(out.str(), "39 36");
}

}  // namespace
