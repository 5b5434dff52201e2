#include "frontend/uci/time_calculation.hpp"

#include <gtest/gtest.h>

#include "frontend/uci/go_parameters.hpp"

namespace valkorine::uci {
namespace {

duration ms(long long n) { return duration::milliseconds(n); }

position_time clocks(long long white, long long black, long long winc = 0, long long binc = 0) {
    position_time t;
    t.set_white_time(ms(white));
    t.set_black_time(ms(black));
    t.set_white_increment(ms(winc));
    t.set_black_increment(ms(binc));
    return t;
}

position_time read_go(char const* params) {
    position_time t;
    parse_go(params, t);
    return t;
}

position_time fixed(long long movetime) {
    position_time t;
    t.set_movetime(ms(movetime));
    return t;
}

struct limit_case {
    char const* what;
    position_time t;
    bool is_white;
    int half_moves;
    long long limit_ms;
    long long deadline_ms;
};

void PrintTo(limit_case const& c, std::ostream* os) { *os << c.what; }

class limit_test : public ::testing::TestWithParam<limit_case> {};

TEST_P(limit_test, fresh_calculation) {
    limit_case const& c = GetParam();
    time_calculation times;
    times.update(c.t, c.is_white, c.half_moves);
    EXPECT_EQ(times.time_limit(), ms(c.limit_ms)) << c.what;
    EXPECT_EQ(times.time_remaining(), ms(c.deadline_ms)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    limits, limit_test,
    ::testing::Values(
        // No overhead is taken off any limit; the deadline keeps a tenth of the clock in reserve.
        limit_case{"40 moves at the start", clocks(300000, 1), true, 0, 7500, 270000},
        limit_case{"20 moves from half-move 40 on", clocks(300000, 0), true, 60, 15000, 270000},
        limit_case{"black's increment for black", clocks(10000, 10000, 0, 2000), false, 0, 2250, 9000},
        limit_case{"increment beyond the clock", clocks(1000, 0, 2000), true, 0, 25, 900},
        // This edition reads no moves to the control: every clock is sudden death to it.
        limit_case{"movestogo unread", read_go("wtime 10480 btime 3550 movestogo 2"), true, 70, 524, 9432},
        limit_case{"a short clock", clocks(300, 0), true, 0, 10, 270},
        limit_case{"a clock below the floor", clocks(8, 0), true, 0, 10, 10},
        limit_case{"negative clock", clocks(-5000, 0), true, 0, 10, 10},
        limit_case{"movetime", fixed(1000), true, 0, 1000, 1000},
        limit_case{"short movetime", fixed(5), true, 0, 10, 10}));

class bonus_test : public ::testing::Test {
protected:
    // A first move of a 300 s game: a limit of 7,500 ms.
    bonus_test() { times.update(clocks(300000, 300000), true, 0); }
    time_calculation times;
};

// The bonus counts even when it is more than the clock holds, but no plan
// runs into the tenth of the clock that is kept in reserve.
TEST_F(bonus_test, bonus_is_kept_within_the_reserve) {
    times.after_move_update(ms(5500), duration());
    EXPECT_EQ(times.bonus_time(), ms(1000));
    EXPECT_EQ(times.time_remaining(), ms(270000 - 5500));

    times.update(clocks(40000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(39000 / 40 + 1000));

    times.update(clocks(500, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(450));  // not 1,000 - 500 / 40 = 987.5 ms
    EXPECT_EQ(times.time_remaining(), ms(450));
}

// Overruns, granted or not, only drop the bonus: there is no overhead to raise.
TEST_F(bonus_test, overrun_drops_the_bonus_only) {
    times.after_move_update(ms(9000), ms(0));
    EXPECT_EQ(times.bonus_time(), duration());
    EXPECT_EQ(times.internal_overhead(), duration());
    times.update(clocks(300000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(7500));
}

// An unlimited search leaves no bonus behind: half of "forever" would become
// the next move's limit.
TEST_F(bonus_test, infinite_search_leaves_no_bonus) {
    times.set_infinite_time();
    times.after_move_update(ms(3000), duration());
    EXPECT_EQ(times.bonus_time(), duration());
    times.update(clocks(300000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(7500));
}

}  // namespace
}  // namespace valkorine::uci
