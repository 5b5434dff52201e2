#include <gtest/gtest.h>

#include "core/eval_values.hpp"
#include "support/board_setup.hpp"
#include "tuning/tweak_genes.hpp"

// The arm edition's older defaults against the genes that tune them.

namespace {

// One default, the end-game part of king_attack_max (99), lies below its gene's range (from 100).
TEST(tweak_defaults, every_default_but_one_lies_in_its_genes_range) {
    test_support::init_engine_tables();
    init_genes();
    for (std::size_t g = 0; g < genes.size(); ++g) {
        if (genes[g].target_ == &eval_values::king_attack_max[1]) {
            EXPECT_EQ(genes[g].value(), 99);
            EXPECT_EQ(genes[g].min_, 100);
            continue;
        }
        EXPECT_LE(genes[g].min_, genes[g].value()) << "gene " << g;
        EXPECT_GE(genes[g].max_, genes[g].value()) << "gene " << g;
    }
}

}  // namespace
