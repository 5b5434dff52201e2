/*
 * Runs the same kind of go-string cases against a reader that has no movestogo keyword, so
 * moves_to_go stays 0 whatever the input.
 */
#include "frontend/uci/go_parameters.hpp"

#include <gtest/gtest.h>

namespace valkorine::uci {
namespace {

struct go_case {
    char const* params;
    calculate_mode::type mode;
    // No moves_to_go column: the test checks it against 0 for every case.
    long long wtime, btime, winc, binc, movetime;
};

void PrintTo(go_case const& c, std::ostream* os) { *os << '"' << c.params << '"'; }

class go_test : public ::testing::TestWithParam<go_case> {};

TEST_P(go_test, reads_clock_words) {
    go_case const& c = GetParam();
    position_time t;
    EXPECT_EQ(parse_go(c.params, t), c.mode);
    EXPECT_EQ(t.white_left(), duration::milliseconds(c.wtime));
    EXPECT_EQ(t.black_left(), duration::milliseconds(c.btime));
    EXPECT_EQ(t.white_increment(), duration::milliseconds(c.winc));
    EXPECT_EQ(t.black_increment(), duration::milliseconds(c.binc));
    EXPECT_EQ(t.movetime(), duration::milliseconds(c.movetime));
    EXPECT_EQ(t.moves_to_go(), 0u);
}

using calculate_mode::infinite;
using calculate_mode::normal;

// Because movestogo is skipped along with the word after it, "movestogo x wtime 5" reads wtime 5
// here, whereas the reader that knows the keyword stops at the unreadable x and keeps wtime 0.
INSTANTIATE_TEST_SUITE_P(
    go, go_test,
    ::testing::Values(go_case{"", normal, 0, 0, 0, 0, 0}, go_case{"wtime 1000 infinite", infinite, 1000, 0, 0, 0, 0},
                      go_case{"wtime 1 btime 2 winc 3 binc 4 movetime 5", normal, 1, 2, 3, 4, 5},
                      // "movestogo" is no keyword: it and its number are skipped.
                      go_case{"wtime 60000 btime 60000 movestogo 5", normal, 60000, 60000, 0, 0, 0},
                      go_case{"movestogo x wtime 5", normal, 5, 0, 0, 0, 0},
                      go_case{"ponder depth 5 searchmoves e2e4 btime 7", normal, 0, 7, 0, 0, 0},
                      // An unreadable number counts as 0 and ends the reading.
                      go_case{"wtime abc btime 5000", normal, 0, 0, 0, 0, 0},
                      go_case{"winc 5 movetime", normal, 0, 0, 5, 0, 0}));

}  // namespace
}  // namespace valkorine::uci
