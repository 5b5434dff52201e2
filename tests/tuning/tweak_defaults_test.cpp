#include <gtest/gtest.h>

#include "core/eval_values.hpp"
#include "support/board_setup.hpp"
#include "tuning/tweak_genes.hpp"

// The standard edition's defaults against the genes that tune them.

namespace {

TEST(tweak_defaults, every_default_lies_in_its_genes_range) {
    test_support::init_engine_tables();
    init_genes();
    for (std::size_t g = 0; g < genes.size(); ++g) {
        EXPECT_LE(genes[g].min_, genes[g].value()) << "gene " << g;
        EXPECT_GE(genes[g].max_, genes[g].value()) << "gene " << g;
    }
}

}  // namespace
