#include "frontend/uci/time_calculation.hpp"

#include <gtest/gtest.h>

#include "frontend/uci/fake_engine.hpp"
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

position_time fixed(long long movetime) {
    position_time t;
    t.set_movetime(ms(movetime));
    return t;
}

position_time with_moves_to_go(position_time t, unsigned long long n) {
    t.set_moves_to_go(n);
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
        limit_case{"40 moves at the start", clocks(300000, 1), true, 0, 7450, 300000},
        limit_case{"black's clock for black", clocks(1, 300000), false, 0, 7450, 300000},
        limit_case{"39 moves after one half-move", clocks(39000, 0), true, 1, 950, 39000},
        limit_case{"20 moves from half-move 40 on", clocks(300000, 0), true, 60, 14950, 300000},
        limit_case{"a huge half-move count", clocks(300000, 0), true, 2147483647, 14950, 300000},
        limit_case{"moves to go", with_moves_to_go(clocks(300000, 0), 5), true, 0, 59950, 300000},
        limit_case{"moves to go above the plan", with_moves_to_go(clocks(300000, 0), 50), true, 0, 7450,
                   300000},
        limit_case{"increment", clocks(10000, 0, 2000), true, 0, 2200, 10000},
        limit_case{"increment beyond the clock", clocks(1000, 0, 2000), true, 0, 10, 1000},
        limit_case{"negative increment", clocks(10000, 0, -2000), true, 0, 10, 10000},
        limit_case{"empty clock", clocks(0, 0), true, 0, 10, 0},
        limit_case{"negative clock", clocks(-5000, 0), true, 0, 10, -5000},
        // A fixed move time is the limit and the deadline.
        limit_case{"movetime", fixed(1000), true, 0, 950, 950},
        limit_case{"short movetime", fixed(30), true, 0, 10, 10},
        limit_case{"negative movetime", fixed(-30), true, 0, 10, 10},
        limit_case{"movetime beats the clock", with_moves_to_go(fixed(1000), 1), false, 0, 950, 950}));

// The largest clocks the "go" parser lets through stay clear of overflow in
// every sum (the sanitizer builds catch a wrap).
TEST(time_calculation, largest_clocks_stay_in_range) {
    long long const max = max_clock_milliseconds;
    time_calculation times;
    times.update(clocks(max, -max, max, -max), true, 0);
    EXPECT_EQ(times.time_limit(), ms(max / 40 - 50));  // the increment would pass the clock
    times.after_move_update(ms(1), duration());
    times.update(clocks(max, -max, max, -max), false, 0);
    EXPECT_EQ(times.time_limit(), ms(10));
    times.update(fixed(max), true, 0);
    EXPECT_EQ(times.time_remaining(), ms(max - 50));
}

class bonus_test : public testing::captured_output {
protected:
    // A first move of a 300 s game: a limit of 7,450 ms.
    bonus_test() { times.update(clocks(300000, 300000), true, 0); }
    time_calculation times;
};

TEST_F(bonus_test, time_left_over_is_half_carried_into_the_next_move) {
    times.after_move_update(ms(5450), duration());
    EXPECT_EQ(times.bonus_time(), ms(1000));
    EXPECT_EQ(times.time_remaining(), ms(300000 - 5450));

    times.update(clocks(40000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(39000 / 40 + 1000 - 50));
}

TEST_F(bonus_test, bonus_larger_than_the_clock_is_dropped) {
    times.after_move_update(ms(5450), duration());
    times.update(clocks(500, 0), true, 0);
    EXPECT_EQ(times.bonus_time(), duration());
    EXPECT_EQ(times.time_limit(), ms(10));
}

TEST_F(bonus_test, overrun_raises_the_overhead_for_good) {
    times.after_move_update(ms(8000), duration());
    EXPECT_EQ(times.bonus_time(), duration());
    EXPECT_EQ(times.internal_overhead(), ms(550));
    EXPECT_EQ(err(), "Updating internal overhead from 50 ms to 550 ms \n");

    times.update(clocks(300000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(7500 - 550));
    times.after_move_update(ms(7500), duration());  // an overrun of 550 ms is not more
    EXPECT_EQ(times.internal_overhead(), ms(550));
}

TEST_F(bonus_test, small_or_granted_overruns_keep_the_overhead) {
    times.after_move_update(ms(7460), duration());
    times.update(clocks(300000, 0), true, 0);
    times.after_move_update(ms(9450), ms(2000));
    EXPECT_EQ(times.internal_overhead(), ms(50));
    EXPECT_EQ(err(), "");
}

TEST(time_calculation, infinite_search_has_no_limit_and_keeps_the_bonus) {
    time_calculation times;
    times.update(clocks(300000, 0), true, 0);
    times.after_move_update(ms(5450), duration());
    times.set_infinite_time();
    EXPECT_EQ(times.time_limit(), duration::infinity());
    EXPECT_EQ(times.time_remaining(), duration::infinity());
    EXPECT_EQ(times.bonus_time(), ms(1000));
}

// Whatever the deadline held before, a fixed move time brings its own.
TEST(time_calculation, movetime_sets_its_own_deadline) {
    time_calculation times;
    times.set_infinite_time();
    times.after_move_update(-ms(1000), duration());  // the wall clock went back
    EXPECT_EQ(times.time_remaining(), duration::infinity());
    times.update(fixed(1000), true, 0);
    EXPECT_EQ(times.time_limit(), ms(950));
    EXPECT_EQ(times.time_remaining(), ms(950));

    times.update(clocks(100, 0), true, 0);
    times.update(fixed(2000), true, 0);
    EXPECT_EQ(times.time_remaining(), ms(1950));
}

}  // namespace
}  // namespace valkorine::uci
