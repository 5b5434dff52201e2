/*
 * Checks the gene table that init_genes builds. Each tweak owns a run of consecutive genes: one
 * for a plain value, or two for a score's middle-game and end-game halves. Each gene points at its
 * own evaluation value and carries its own range, and each tweak prints its current values as an
 * aligned assignment. The fixture rebuilds the table for each test and restores the defaults
 * afterwards, since some tests overwrite them.
 */
#include "tuning/tweak_genes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/eval_values.hpp"
#include "support/board_setup.hpp"

namespace {

class tweak_genes : public testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        init_genes();
    }
    void TearDown() override { eval_values::init(); }

    // Looks a tweak up by name; on a miss it records a failure and returns the first tweak so the
    // test can go on.
    static tweak_base const& tweak_named(std::string const& name) {
        for (auto const& tweak : tweaks) {
            if (tweak->name_ == name) return *tweak;
        }
        ADD_FAILURE() << "no tweak " << name;
        return *tweaks.front();
    }
};

TEST_F(tweak_genes, every_tweak_owns_the_next_genes_in_order) {
    ASSERT_EQ(genes.size(), 242U);
    ASSERT_EQ(tweaks.size(), 133U);
    int next = 0;
    int scores = 0;
    for (auto const& tweak : tweaks) {
        for (int g : tweak->genes_) EXPECT_EQ(g, next++) << tweak->name_;
        // Two-gene tweaks are scores: 109 pairs take 218 genes, leaving 24 single-gene tweaks, for
        // 242 genes and 133 tweaks in all.
        scores += tweak->genes_.size() == 2;
    }
    EXPECT_EQ(next, 242);
    EXPECT_EQ(scores, 109);

    // Calling it again rebuilds the same table rather than appending a second one.
    init_genes();
    EXPECT_EQ(genes.size(), 242U);
    EXPECT_EQ(tweaks.size(), 133U);
}

// Where the defaults lie in the genes' ranges is the edition's (tweak_defaults_test*.cpp).
TEST_F(tweak_genes, each_value_is_tuned_by_one_gene) {
    std::set<short*> targets;
    for (std::size_t g = 0; g < genes.size(); ++g) {
        // The set's insert reports false for a pointer already present, so any two genes that
        // write the same short fail here.
        EXPECT_TRUE(targets.insert(genes[g].target_).second) << "gene " << g << " shares its target";
    }
}

TEST_F(tweak_genes, genes_are_bound_to_the_values_their_names_spell) {
    using namespace eval_values;
    struct binding {
        char const* name;
        short* first_target;
        short min;
        short max;
    };
    binding const cases[] = {
        {"material_values[pieces::pawn]", &material_values[pieces::pawn].mg_, 45, 110},
        {"material_values[pieces::queen]", &material_values[pieces::queen].mg_, 870, 1500},
        {"passed_pawn_king_distance[1]", &passed_pawn_king_distance[1].mg_, 0, 10},
        {"passed_pawn_base[0]", &passed_pawn_base[0].mg_, 0, 100},
        {"passed_pawn_base[1]", &passed_pawn_base[1].mg_, 0, 20},
        {"doubled_pawn_base[1][3]", &doubled_pawn_base[1][3].mg_, 0, 20},
        {"backward_pawn_base[0][0]", &backward_pawn_base[0][0].mg_, 0, 50},
        {"candidate_passed_pawn_base[3]", &candidate_passed_pawn_base[3].mg_, 0, 20},
        {"pawn_shield_attack[2]", &pawn_shield_attack[2].mg_, 0, 100},
        {"absolute_pin[5]", &absolute_pin[5].mg_, 0, 100},
        {"tropism[1]", &tropism[1].mg_, 0, 50},
        {"king_attack_by_piece[5]", &king_attack_by_piece[5], 0, 100},
        {"king_check_by_piece[2]", &king_check_by_piece[2], 0, 100},
        {"king_attack_max[1]", &king_attack_max[1], 100, 1500},
        {"king_attack_pawn_shield", &king_attack_pawn_shield, 1, 100},
        {"hanging_piece[1]", &hanging_piece[1].mg_, 0, 100},
        {"mobility_queen_offset", &mobility_queen_offset.mg_, 0, 14},
        {"bishop_outposts[1]", &bishop_outposts[1].mg_, 0, 100},
        {"trapped_rook[1].mg()", &trapped_rook[1].mg_, -100, 0},
    };
    for (binding const& b : cases) {
        tweak_base const& tweak = tweak_named(b.name);
        // genes_ holds indices into genes, so its first entry is the middle-game gene of a score,
        // or the only gene of a plain value.
        gene_t const& first = genes[static_cast<std::size_t>(tweak.genes_[0])];
        EXPECT_EQ(first.target_, b.first_target) << b.name;
        EXPECT_EQ(first.min_, b.min) << b.name;
        EXPECT_EQ(first.max_, b.max) << b.name;
        if (tweak.genes_.size() == 2) {
            gene_t const& second = genes[static_cast<std::size_t>(tweak.genes_[1])];
            // The second gene must target the short right after mg_.
            EXPECT_EQ(second.target_, b.first_target + 1) << b.name << ": the end-game half follows";
            EXPECT_EQ(second.min_, b.min) << b.name;
            EXPECT_EQ(second.max_, b.max) << b.name;
        }
    }
    // The table ends with trapped_bishop's end-game half.
    EXPECT_EQ(genes.back().target_, &eval_values::trapped_bishop.eg_);
    // king_check_by_piece entries are plain shorts, so this one has a single gene.
    EXPECT_EQ(tweak_named("king_check_by_piece[5]").genes_.size(), 1U);
}

// Names are padded so that every "=" lands in column 32: the 29-character pawn entry gets three
// spaces and the 31-character knight entry gets one. Pairs print as score( mg, eg ), and a single
// gene prints as a bare number.
TEST_F(tweak_genes, tweaks_print_aligned_assignments_of_the_current_values) {
    using namespace eval_values;
    material_values[pieces::pawn] = score(68, 73);
    material_values[pieces::knight] = score(316, 340);
    material_values[pieces::queen] = score(1142, 1018);
    trapped_rook[0] = score(-21, 0);
    EXPECT_EQ(tweak_named("material_values[pieces::pawn]").to_string(),
              "material_values[pieces::pawn]   = score( 68, 73 );\n");
    EXPECT_EQ(tweak_named("material_values[pieces::knight]").to_string(),
              "material_values[pieces::knight] = score( 316, 340 );\n");
    EXPECT_EQ(tweak_named("material_values[pieces::queen]").to_string(),
              "material_values[pieces::queen]  = score( 1142, 1018 );\n");
    EXPECT_EQ(tweak_named("trapped_rook[0].mg()").to_string(), "trapped_rook[0].mg()            = -21;\n");

    eval_values::trapped_bishop = score(-3, -100);
    EXPECT_EQ(tweak_named("trapped_bishop").to_string(),
              "trapped_bishop                  = score( -3, -100 );\n");
}

}  // namespace
