/*
 * Checks parse_go case by case: each case gives a go argument string, the mode it should yield and
 * every clock field in milliseconds, and the reader must fill a position_time to match. The cases
 * cover repeated and unknown words, odd spacing, unreadable and signed numbers, and clamping of
 * values too large to hold.
 */
#include "frontend/uci/go_parameters.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace valkorine::uci {
namespace {

// Largest clock the reader keeps; larger or more negative millisecond values are clamped to plus
// or minus this.
constexpr long long max_ms = max_clock_milliseconds;
constexpr unsigned long long no_limit = std::numeric_limits<unsigned long long>::max();

struct go_case {
    char const* params;
    calculate_mode::type mode;
    long long wtime, btime, winc, binc, movetime;
    unsigned long long moves_to_go;
};

// Lets gtest name a failing case by its input string.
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
    EXPECT_EQ(t.moves_to_go(), c.moves_to_go);
}

using calculate_mode::infinite;
using calculate_mode::normal;

// A later keyword overwrites an earlier one, unknown words such as ponder or depth are skipped,
// and tabs and runs of blanks separate words; in the tab case the word after wtime is unreadable,
// so btime 8 is never read, yet infinite still sets the mode.
INSTANTIATE_TEST_SUITE_P(
    go, go_test,
    ::testing::Values(
        go_case{"", normal, 0, 0, 0, 0, 0, 0}, go_case{"infinite", infinite, 0, 0, 0, 0, 0, 0},
        go_case{"wtime 1000 infinite", infinite, 1000, 0, 0, 0, 0, 0},
        go_case{"wtime 5000 btime 5000 movestogo 10", normal, 5000, 5000, 0, 0, 0, 10},
        go_case{"wtime 1 btime 2 winc 3 binc 4 movetime 5", normal, 1, 2, 3, 4, 5, 0},
        go_case{"wtime 1000 wtime 2000", normal, 2000, 0, 0, 0, 0, 0},
        go_case{"ponder depth 5 nodes 100 mate 3 searchmoves e2e4 btime 7", normal, 0, 7, 0, 0, 0, 0},
        go_case{"btime\t9  wtime   infinite btime 8", infinite, 0, 9, 0, 0, 0, 0},
        go_case{"wtime +100 btime 12abc", normal, 100, 12, 0, 0, 0, 0},
        // An unreadable number counts as 0 and ends the reading.
        go_case{"wtime abc btime 5000", normal, 0, 0, 0, 0, 0, 0},
        go_case{"btime - wtime 5", normal, 0, 0, 0, 0, 0, 0},
        go_case{"winc 5 movetime", normal, 0, 0, 5, 0, 0, 0},
        go_case{"movestogo x wtime 5", normal, 0, 0, 0, 0, 0, 0},
        // A negative clock stays negative.
        go_case{"wtime -5 binc -7", normal, -5, 0, 0, -7, 0, 0},
        // Clocks too large for microseconds are clamped instead of overflowing.
        go_case{"wtime 99999999999999999999999 btime -99999999999999999999999", normal, max_ms, -max_ms, 0, 0,
                0, 0},
        go_case{"movetime 9223372036854775807 winc 1000000000000001", normal, 0, 0, max_ms, 0, max_ms, 0},
        // A negative count is no count; a huge one saturates.
        go_case{"movestogo -3", normal, 0, 0, 0, 0, 0, 0},
        go_case{"movestogo 99999999999999999999999", normal, 0, 0, 0, 0, 0, no_limit}));

}  // namespace
}  // namespace valkorine::uci
