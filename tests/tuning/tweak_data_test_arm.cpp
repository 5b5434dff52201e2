/*
 * Checks this edition's tuner with forecasts ignored: the penalty rests only on the range and the
 * sign rule, and the loader leaves the forecast stream unread. Tuning starts from a single
 * individual that holds the evaluation values in force. Every fixture sets up the engine tables.
 * The population fixture also sizes the pawn cache and builds the genes, and restores the default
 * values afterwards.
 */
#include "tuning/tweak_data.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/eval_values.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "support/board_setup.hpp"
#include "tuning/tweak_genes.hpp"
#include "tuning/tweak_tuner.hpp"

namespace {

using tuner::load_data;
using tuner::penalty;
using tuner::reference_data;

std::string const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

reference_data sample(short mn, short mx, short fc) {
    reference_data r;
    r.min_eval = mn;
    r.max_eval = mx;
    r.forecast = fc;
    return r;
}

// Whatever a forecast says, only the distance and the sign rule count.
TEST(tweak_penalty, distance_and_sign_rules_without_forecast) {
    // Worked cases: -90 lies 40 below -50 and stays 40 even though the forecast 80 is opposite.
    // 130 lies 80 above and stays 80. For -60..-20, 5 lies 25 above and its wrong sign makes 50.
    // For -420..-350, -320 already reaches -300, so it costs nothing.
    struct penalty_case {
        short mn, mx, fc, e;
        int expected;
    };
    // clang-format off
    penalty_case const cases[] = {
        {-50, 50, 80, 20, 0},         // inside the range
        {-50, 50, 80, -90, 40},       // far from a forecast: still the plain distance
        {-50, 50, 80, 130, 80},       // beyond the range on a forecast's side: not halved
        {20, 60, -40, -10, 60},       // wrong sign doubles
        {-60, -20, 40, 5, 50},
        {350, 420, 0, 250, 50},       // clearly won: only 300 is asked for
        {-420, -350, 0, -320, 0},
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
        testing::internal::CaptureStdout();
        std::vector<reference_data> samples = load_data(p, d, f);
        summary_ = testing::internal::GetCapturedStdout();
        // tellg still at 0 shows that no character of the forecasts was consumed; this holds for
        // the empty stream too.
        EXPECT_EQ(f.tellg(), 0) << "the forecast stream is not read";
        return samples;
    }

    std::string summary_;
};

TEST_F(tweak_loader, forecasts_present_or_absent_load_the_same_samples) {
    std::string const eight_men = "8/5kp1/2p1p3/8/3P1P2/4PK2/8/8 b - -";
    std::string const positions = start + "\n" + start + "\n" + "8/8/8/4k3/8/8/3NK3/8 w - -\n" + eight_men + "\n";
    // "none" drops the second start position and the third position goes as a known endgame, which
    // leaves two samples and no marginal one.
    std::string const data = "0.005 1.239\nnone\n0.1\n-0.4\n";

    // An empty stream and a full one must give identical samples and summary, with every forecast
    // left at 0.
    for (std::string const forecasts : {"", "7\n350\n0\n-9\n"}) {
        std::vector<reference_data> const samples = load(positions, data, forecasts);
        EXPECT_EQ(summary_,
                  "Loaded 2 test positions of which 0 are marginal. Removed 1 known and 0 unknown endgames.\n");
        ASSERT_EQ(samples.size(), 2U);
        EXPECT_EQ(samples[0].min_eval, 0);
        EXPECT_EQ(samples[0].max_eval, 123);
        EXPECT_EQ(samples[0].forecast, 0);
        EXPECT_EQ(samples[1].fen, eight_men);
        EXPECT_EQ(samples[1].p.c, color::black);
        EXPECT_EQ(samples[1].forecast, 0);
    }
}

class tweak_first_population : public testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        // Scoring evaluates positions, which go through the pawn hash table, so the table is sized
        // before any individual gets a fitness.
        pawn_hash_table.init(1);
        init_genes();
    }
    // Restores the default evaluation values in case tuning applied others.
    void TearDown() override { eval_values::init(); }
};

// Tuning starts from the values in force alone, with its fitness known.
TEST_F(tweak_first_population, is_the_values_in_force_alone) {
    reference_data r = sample(50, 100, 0);
    r.p = test_support::from_fen(start);
    r.fen = start;
    std::vector<reference_data> const data = {r};

    tuner::population pop;
    tuner::seen_set seen;
    // Fills both the population and the set of seen value sets, and scores the one individual it
    // makes.
    tuner::first_population(pop, seen, data);
    ASSERT_EQ(pop.size(), 1U);
    ASSERT_EQ(seen.size(), 1U);
    ASSERT_EQ(pop.front()->values_.size(), genes.size());
    for (std::size_t g = 0; g < genes.size(); ++g) EXPECT_EQ(pop.front()->values_[g], genes[g].value()) << g;
    EXPECT_EQ(seen.begin()->values_, pop.front()->values_);
    // With a single sample, the fitness is exactly that sample's penalty under the current
    // evaluation.
    EXPECT_EQ(pop.front()->fitness_, static_cast<double>(penalty(r, evaluate_full(r.p))));
}

}  // namespace
