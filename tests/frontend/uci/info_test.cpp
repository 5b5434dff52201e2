#include "frontend/uci/info.hpp"

#include <gtest/gtest.h>

#include <string>

namespace valkorine::uci {
namespace {

struct score_case {
    int evaluation;
    char const* key;
    char const* value;
};

void PrintTo(score_case const& c, std::ostream* os) { *os << c.evaluation; }

class score_test : public ::testing::TestWithParam<score_case> {};

// Mate scores count moves, not half-moves: positive when the engine mates with
// its n-th move, negative when it is mated after n moves of the opponent.
TEST_P(score_test, evaluation_becomes_centipawns_or_moves_to_mate) {
    score_case const& c = GetParam();
    info line;
    line.score_from_evaluation(c.evaluation);
    ASSERT_EQ(line.values().size(), 1u);
    EXPECT_EQ(line.values()[0].first, c.key);
    EXPECT_EQ(line.values()[0].second, c.value);
}

INSTANTIATE_TEST_SUITE_P(scores, score_test,
                         ::testing::Values(score_case{30999, "score mate", "1"},    // mate with the next move
                                           score_case{30995, "score mate", "3"},    // with the third own move
                                           score_case{30998, "score mate", "1"},    // an even ply rounds up
                                           score_case{-30996, "score mate", "-2"},  // mated after two moves
                                           score_case{-30998, "score mate", "-1"},
                                           score_case{30000, "score cp", "30000"},
                                           score_case{-30000, "score cp", "-30000"},
                                           score_case{-31, "score cp", "-31"}));

TEST(info, values_keep_the_order_of_the_calls) {
    info line;
    line.principal_variation("g1f3 ");
    line.depth(0);
    line.node_count(18446744073709551615ULL);
    line.time_spent(duration::milliseconds(1999) + duration::milliseconds(1) / 2);
    line.mate_in_n_moves(-4);
    line.nodes_per_second(7);
    line.selective_depth(3);
    ASSERT_EQ(line.values().size(), 7u);
    EXPECT_EQ(line.values()[0], info::pair("pv", "g1f3 "));
    EXPECT_EQ(line.values()[1], info::pair("depth", "0"));
    EXPECT_EQ(line.values()[2], info::pair("nodes", "18446744073709551615"));
    EXPECT_EQ(line.values()[3], info::pair("time", "1999"));  // whole milliseconds
    EXPECT_EQ(line.values()[4], info::pair("score mate", "-4"));
    EXPECT_EQ(line.values()[5], info::pair("nps", "7"));
    EXPECT_EQ(line.values()[6], info::pair("seldepth", "3"));
}

}  // namespace
}  // namespace valkorine::uci
