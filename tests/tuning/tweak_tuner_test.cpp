/*
 * Drives the genetic tuner step by step on two start positions. It covers applying an individual's
 * values to the evaluation, scoring by the mean penalty, and admitting new value sets into a
 * population guarded by a seen set. It also covers breeding by mutation, random additions and
 * crossover, keeping survivors, and running whole generations that report each new best. The
 * fixture seeds rand, sizes the pawn cache and rebuilds the genes. It restores the defaults
 * afterwards because apply writes the live values.
 */
#include "tuning/tweak_tuner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/eval_values.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "support/board_setup.hpp"
#include "tuning/tweak_genes.hpp"

namespace {

using namespace tuner;

std::string const start_white = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
std::string const start_black = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -";
// White's d-pawn is isolated.
std::string const isolated = "r1bqkb1r/pppp1ppp/2n2n2/8/3P4/5N2/PP3PPP/RNBQKB1R w KQkq -";

reference_data sample(std::string const& fen, short mn, short mx, short fc) {
    reference_data r;
    r.p = test_support::from_fen(fen);
    r.min_eval = mn;
    r.max_eval = mx;
    r.forecast = fc;
    r.fen = fen;
    return r;
}

// Returns the first gene of a named tweak, which for a score is its middle-game half; a miss
// records a failure and falls back to gene 0.
std::size_t gene_of(std::string const& name) {
    for (auto const& tweak : tweaks) {
        if (tweak->name_ == name) return static_cast<std::size_t>(tweak->genes_[0]);
    }
    ADD_FAILURE() << "no tweak " << name;
    return 0;
}

class tweak_tuner : public testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        pawn_hash_table.init(1);
        init_genes();
        // A fixed seed makes the random choices in breeding repeat from run to run.
        std::srand(7);
        // The initial position evaluates to side_to_move's middle-game part (6) for either side.
        // Forecasts inside the ranges play no part, so every edition judges these alike.
        data_ = {sample(start_white, 50, 100, 75), sample(start_black, -20, 10, 0)};
    }
    void TearDown() override { eval_values::init(); }

    // The evaluation values in force, as an individual.
    static std::unique_ptr<individual> current_values() {
        auto i = std::make_unique<individual>();
        for (gene_t const& gene : genes) i->values_.push_back(gene.value());
        return i;
    }

    // Genes whose value in `i` lies in their range.
    static std::vector<bool> genes_in_range(individual const& i) {
        std::vector<bool> in_range;
        for (std::size_t g = 0; g < genes.size(); ++g)
            in_range.push_back(genes[g].min_ <= i.values_[g] && i.values_[g] <= genes[g].max_);
        return in_range;
    }

    static void expect_in_ranges(population const& pop, std::vector<bool> const& checked) {
        for (auto const& i : pop) {
            ASSERT_EQ(i->values_.size(), genes.size());
            for (std::size_t g = 0; g < genes.size(); ++g) {
                if (!checked[g]) continue;
                EXPECT_GE(i->values_[g], genes[g].min_) << "gene " << g;
                EXPECT_LE(i->values_[g], genes[g].max_) << "gene " << g;
            }
        }
    }

    // Children are admitted (and so normalized) before their fitness is taken.
    void expect_fitness_of_own_values(population const& pop, std::size_t from) const {
        for (std::size_t k = from; k < pop.size(); ++k) {
            // The copy keeps the stored values, so scoring it again gives a different fitness if a
            // child was scored before normalizing changed its values.
            individual again = *pop[k];
            again.calc_fitness(data_);
            EXPECT_EQ(again.fitness_, pop[k]->fitness_) << "member " << k;
        }
    }

    std::vector<reference_data> data_;
};

TEST_F(tweak_tuner, apply_writes_the_values_and_takes_back_normalized_ones) {
    auto i = current_values();
    std::size_t const base1 = gene_of("passed_pawn_base[1]");
    i->values_[base1] = 5;  // above a third of entry 0 (3)
    i->values_[gene_of("material_values[pieces::pawn]")] = 100;
    EXPECT_TRUE(i->apply());
    EXPECT_EQ(eval_values::material_values[pieces::pawn].mg(), 100);
    score const* const material = eval_values::material_values;
    // initial_material is derived: the queen, 8 pawns at 100, and two each of knight, bishop and
    // rook.
    EXPECT_EQ(
        eval_values::initial_material.mg(),
        material[pieces::queen].mg() + 8 * 100 +
            2 * (material[pieces::knight].mg() + material[pieces::bishop].mg() + material[pieces::rook].mg()))
        << "derived values follow";
    // The 5 comes back as 1 both in the individual and in the live table.
    EXPECT_EQ(i->values_[base1], 1);
    EXPECT_EQ(eval_values::passed_pawn_base[1].mg(), 1);

    auto insane = current_values();
    insane->values_[gene_of("material_values[pieces::knight]") + 1] = 400;  // end-game knight above bishop
    // Piece values that break the expected ordering make apply return false.
    EXPECT_FALSE(insane->apply());
}

TEST_F(tweak_tuner, fitness_is_the_mean_penalty_under_the_applied_values) {
    auto i = current_values();
    i->calc_fitness(data_);
    // Both start positions evaluate to 6. White's 6 is 44 short of 50, and black's lies inside
    // -20..10, so the mean is (44 + 0) / 2 = 22 and the worst sample is sample 0.
    EXPECT_EQ(i->fitness_, 22.0);  // 44 below the range; 0
    EXPECT_EQ(i->max_diff_, 44);
    EXPECT_EQ(i->max_diff_pos_, 0);

    i->values_[gene_of("side_to_move")] = 20;
    i->calc_fitness(data_);
    // With side_to_move at 20, both positions evaluate to 20: 30 short of 50 for white and 10
    // above 10 for black, giving a mean of 20 and a worst of 30.
    EXPECT_EQ(i->fitness_, 20.0);  // 30 and 10
    EXPECT_EQ(i->max_diff_, 30);
}

TEST_F(tweak_tuner, fitness_uses_fresh_material_and_pawn_terms) {
    position const p = test_support::from_fen(isolated);
    short const with_defaults = evaluate_full(p);  // leaves the pawn terms in the cache

    auto i = current_values();
    i->values_[gene_of("isolated_pawn_base[1][0]")] = 50;  // the d-pawn is opposed
    i->values_[gene_of("material_values[pieces::pawn]")] = 100;
    i->apply();
    position fresh = p;
    // The expected result needs the derived state recomputed under the new material and the stale
    // pawn entry dropped from the cache.
    fresh.update_derived();
    pawn_hash_table.clear(fresh.pawn_hash);
    short const expected = evaluate_full(fresh);
    ASSERT_NE(expected, with_defaults);

    eval_values::init();
    pawn_hash_table.clear(p.pawn_hash);
    evaluate_full(p);  // the defaults' pawn terms are cached again
    // The range, reference and forecast all equal the expected evaluation, so the fitness is 0
    // only if calc_fitness applies the values, refreshes material and does not reuse the cached
    // default pawn terms.
    i->calc_fitness({sample(isolated, expected, expected, expected)});
    EXPECT_EQ(i->fitness_, 0.0);
}

TEST_F(tweak_tuner, insert_admits_sane_new_sets_only) {
    population pop;
    seen_set seen;
    EXPECT_TRUE(insert(pop, seen, current_values()));
    // A second copy of the same values is turned away by the seen set.
    EXPECT_FALSE(insert(pop, seen, current_values()));

    auto insane = current_values();
    insane->values_[gene_of("material_values[pieces::knight]")] = 460;  // above the bishop
    EXPECT_FALSE(insert(pop, seen, std::move(insane)));
    // A rejected set, whether a duplicate or an insane one, enters neither the population nor the
    // seen set.
    EXPECT_EQ(pop.size(), 1U);
    EXPECT_EQ(seen.size(), 1U);
}

TEST_F(tweak_tuner, breeding_keeps_values_in_range_and_sets_distinct) {
    population pop;
    seen_set seen;
    insert(pop, seen, current_values());
    // Normalizing may hold a value below its gene's range, as it does with one of the arm
    // edition's defaults (tweak_defaults_test_arm.cpp); breeding keeps the others in range.
    std::vector<bool> const checked = genes_in_range(*pop.front());
    pop.front()->calc_fitness(data_);
    mutate(pop, seen, data_);
    EXPECT_GT(pop.size(), 1U);
    EXPECT_LE(pop.size(), 1U + 3 + 12) << "one parent, then it and its children";
    expect_fitness_of_own_values(pop, 0);

    add_random(pop, seen, data_, 20);
    std::size_t const parents = pop.size();
    // Children follow the parents, so the rechecks start at index `parents`.
    combine(pop, seen, data_);
    EXPECT_GT(pop.size(), parents);
    expect_fitness_of_own_values(pop, parents);
    expect_in_ranges(pop, checked);
    // seen grows in step with the population: nothing rejected is recorded and nothing admitted is
    // lost.
    EXPECT_EQ(seen.size(), pop.size());
}

TEST_F(tweak_tuner, select_keeps_the_ten_best_and_forty_others) {
    population pop;
    seen_set seen;
    // 51 individuals with fitness 50 down to 0, each holding a distinct single value.
    for (short k = 0; k < 51; ++k) {
        auto i = std::make_unique<individual>();
        i->values_ = {k};
        i->fitness_ = 50 - k;
        pop.push_back(std::move(i));
    }
    // Sorting puts the lowest fitness, here 0, first.
    sort(pop);
    // Drops one of the 51, keeping the ten best in order and forty others. seen ends with fifty
    // entries though it started empty, so select records the survivors.
    select(pop, seen);
    ASSERT_EQ(pop.size(), 50U);
    for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(pop[k]->fitness_, static_cast<double>(k));
    std::set<short> kept;
    for (auto const& i : pop) kept.insert(i->values_[0]);
    EXPECT_EQ(kept.size(), 50U);
    EXPECT_EQ(seen.size(), 50U);

    // With fifty members, select removes nothing.
    select(pop, seen);
    EXPECT_EQ(pop.size(), 50U) << "fifty are left alone";
}

TEST_F(tweak_tuner, a_new_best_is_printed_and_refined) {
    auto best = current_values();
    best->calc_fitness(data_);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    save_new_best(*best, data_);
    std::string const out = testing::internal::GetCapturedStdout();
    std::string const err = testing::internal::GetCapturedStderr();

    // The report shows fitness 22, the largest difference 44, then two spaces and the FEN of the
    // worst sample.
    EXPECT_EQ(out, "\nNew best: 22 44  " + start_white + "\n");
    std::istringstream lines(err);
    std::string first;
    std::getline(lines, first);
    std::string expected = "\t";
    expected += tweaks.front()->to_string();
    EXPECT_EQ(first + "\n", expected);
    int count = 1;
    // Every line on standard error is one tweak's assignment after a tab, starting with the first
    // tweak, for 133 lines.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line[0], '\t') << line;
    EXPECT_EQ(count, 133);
}

TEST_F(tweak_tuner, a_generation_from_the_defaults_restarts_from_its_best) {
    population pop;
    seen_set seen;
    insert(pop, seen, current_values());
    pop.front()->calc_fitness(data_);

    // 999999 loses to any real fitness here, so the generation must report a new best.
    double best_fitness = 999999.0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run_generation(pop, seen, data_, best_fitness);
    std::string const out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(out.rfind(".\nNew best: ", 0), 0U) << out;
    // After a new best, the population restarts from that single individual, and seen holds only
    // it.
    ASSERT_EQ(pop.size(), 1U);
    EXPECT_EQ(seen.size(), 1U);
    EXPECT_EQ(best_fitness, pop.front()->fitness_);

    double const unbeatable = -1;
    // Against a best of -1 nothing counts as new, so only the dot is printed and the bred
    // population, up to fifty, is kept.
    best_fitness = unbeatable;
    testing::internal::CaptureStdout();
    run_generation(pop, seen, data_, best_fitness);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ".");
    EXPECT_GT(pop.size(), 1U);
    EXPECT_LE(pop.size(), 50U);
    EXPECT_EQ(best_fitness, unbeatable);
}

}  // namespace
