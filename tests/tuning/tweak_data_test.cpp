/*
 * Checks the tuner's penalty for an evaluation measured against a sample's reference range and
 * forecast. It also checks the loader, which reads three parallel streams (positions, reference
 * values and forecasts) line by line into samples. The loader tests feed string streams through a
 * fixture that captures the summary line printed to standard output. A death test expects the
 * process to end on a position that cannot be read.
 */
#include "tuning/tweak_data.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/board_setup.hpp"

namespace {

using tuner::load_data;
using tuner::penalty;
using tuner::reference_data;

// Sets only the range and forecast that the penalty cases vary; the position and FEN stay default.
reference_data sample(short mn, short mx, short fc) {
    reference_data r;
    r.min_eval = mn;
    r.max_eval = mx;
    r.forecast = fc;
    return r;
}

// Worked cases: 70 lies 20 above 50. -90 lies 40 below -50 and doubles to 80 because the forecast
// 80 is on the other side. 130 lies 80 above and halves to 40. For 20..60, -10 is 30 short and its
// wrong sign makes 60. For 350..420, -100 falls 400 short of 300 and then doubles to 800.
TEST(tweak_penalty, distance_forecast_and_sign_rules) {
    struct penalty_case {
        short mn, mx, fc, e;
        int expected;
    };
    // clang-format off
    penalty_case const cases[] = {
        {-50, 50, 0, 20, 0},          // inside the range
        {-50, 50, 0, 70, 20},         // outside, forecast inside: plain distance
        {-50, 50, 80, -90, 80},       // on the far side from the forecast: doubled
        {-50, 50, 80, 130, 40},       // beyond the range on the forecast's side: halved
        {-50, 50, -80, 130, 160},     // a forecast below the range turns both around
        {-50, 50, -80, -90, 20},
        {20, 60, 40, -10, 60},        // wrong sign doubles
        {-60, -20, -40, 5, 50},
        {350, 420, 400, 250, 50},     // clearly won: only 300 is asked for
        {350, 420, 400, 320, 0},
        {-420, -350, -400, -250, 50},
        {350, 420, 400, -100, 800},   // 400, then the sign rule
    };
    // clang-format on
    for (penalty_case const& c : cases) {
        EXPECT_EQ(penalty(sample(c.mn, c.mx, c.fc), c.e), c.expected)
            << c.mn << ".." << c.mx << " forecast " << c.fc << " e " << c.e;
    }
}

class tweak_loader : public testing::Test {
protected:
    void SetUp() override { test_support::init_engine_tables(); }

    std::vector<reference_data> load(std::string const& positions, std::string const& data,
                                     std::string const& forecasts) {
        std::istringstream p(positions), d(data), f(forecasts);
        // Capturing standard output keeps the summary out of the test log and lets the tests
        // compare it exactly.
        testing::internal::CaptureStdout();
        std::vector<reference_data> samples = load_data(p, d, f);
        summary_ = testing::internal::GetCapturedStdout();
        return samples;
    }

    std::string summary_;
};

TEST_F(tweak_loader, reads_keeps_and_drops_samples_line_by_line) {
    std::string const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    std::string const seven_men = "8/5k2/2p1p3/8/3P1P2/4PK2/8/8 w - -";
    std::string const eight_men = "8/5kp1/2p1p3/8/3P1P2/4PK2/8/8 b - -";
    std::string const positions = start + "\n" +                    // kept
                                  start + "\n" +                    // marginal, kept
                                  start + "\n" +                    // no reference value: dropped
                                  "8/8/8/4k3/8/8/3NK3/8 w - -\n" +  // known endgame
                                  seven_men + "\n" +                // unknown endgame
                                  eight_men + "\n" +                // kept, no forecast
                                  start + "\n";                     // beyond the end of the data file
    // Values are in pawns and become hundredths with the fraction dropped, so 0.005 gives 0 and
    // 1.239 gives 123. Tokens after the first two are ignored, and "none" gives no value.
    std::string const data = "0.005 1.239\n3.5 4.2 draw 9\nnone\n0.1\n0.2\n-0.4\n";
    // Read one per position, these five forecasts leave the sixth position without one.
    std::string const forecasts = "7\n350\n0\n0\n0\n";

    std::vector<reference_data> const samples = load(positions, data, forecasts);

    EXPECT_EQ(summary_,
              "Loaded 3 test positions of which 1 are marginal. Removed 1 known and 1 unknown endgames.\n");
    ASSERT_EQ(samples.size(), 3U);
    EXPECT_EQ(samples[0].min_eval, 0);
    EXPECT_EQ(samples[0].max_eval, 123);
    // 61 is the mean of 0 and 123 with the half dropped.
    EXPECT_EQ(samples[0].avg_eval, 61.0);
    EXPECT_EQ(samples[0].forecast, 7);
    EXPECT_EQ(samples[0].fen, start);

    EXPECT_EQ(samples[1].min_eval, 350);
    EXPECT_EQ(samples[1].max_eval, 420);

    // Without a forecast the sample is judged by its reference values alone.
    EXPECT_EQ(samples[2].fen, eight_men);
    // The side to move comes from the FEN's "b" field.
    EXPECT_EQ(samples[2].p.c, color::black);
    EXPECT_EQ(samples[2].min_eval, -40);
    // With no forecast, the loader falls back to min_eval.
    EXPECT_EQ(samples[2].forecast, samples[2].min_eval);
}

// 400 and -400 pawns are 40000 and -40000 hundredths, past the range of a short, so they stop at
// 32767 and -32768. The smaller value still goes to min_eval even though it comes second.
TEST_F(tweak_loader, reference_values_beyond_sixteen_bits_stop_at_the_bound) {
    std::vector<reference_data> const samples =
        load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n", "400 -400\n", "0\n");
    ASSERT_EQ(samples.size(), 1U);
    EXPECT_EQ(samples[0].min_eval, -32768);
    EXPECT_EQ(samples[0].max_eval, 32767);
}

TEST_F(tweak_loader, no_positions_load_nothing) {
    EXPECT_TRUE(load("", "0.1\n", "0\n").empty());
    EXPECT_EQ(summary_,
              "Loaded 0 test positions of which 0 are marginal. Removed 0 known and 0 unknown endgames.\n");
}

// No fixture runs for this test, so the function sets up the engine tables itself before feeding a
// line that is not a FEN.
void load_unreadable_position() {
    test_support::init_engine_tables();
    std::istringstream positions("not a position\n");
    std::istringstream data("0.1\n");
    std::istringstream forecasts("0\n");
    load_data(positions, data, forecasts);
}

TEST(tweak_loader_death, a_position_that_cannot_be_read_aborts) {
    // The threadsafe style re-runs the test binary in the child down to this test, rather than
    // forking the current process state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(load_unreadable_position(), "");
}

}  // namespace
