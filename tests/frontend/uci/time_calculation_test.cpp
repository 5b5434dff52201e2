#include "frontend/uci/time_calculation.hpp"

#include <gtest/gtest.h>

#include <limits>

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
        // The deadline keeps a tenth of the clock, at least the 50 ms overhead, in reserve.
        limit_case{"40 moves at the start", clocks(300000, 1), true, 0, 7450, 270000},
        limit_case{"black's clock for black", clocks(1, 300000), false, 0, 7450, 270000},
        limit_case{"39 moves after one half-move", clocks(39000, 0), true, 1, 950, 35100},
        limit_case{"20 moves from half-move 40 on", clocks(300000, 0), true, 60, 14950, 270000},
        limit_case{"a huge half-move count", clocks(300000, 0), true, 2147483647, 14950, 270000},
        // With N > 1 moves to the control the deadline leaves the later moves at
        // least half of an equal share: at most clock * (N + 1) / (2N).
        limit_case{"moves to go", with_moves_to_go(clocks(300000, 0), 5), true, 0, 59950, 180000},
        limit_case{"moves to go above the plan", with_moves_to_go(clocks(300000, 0), 50), true, 0, 7450,
                   153000},
        limit_case{"two moves to go", with_moves_to_go(clocks(10480, 3550), 2), true, 0, 5190, 7860},
        limit_case{"three moves to go", with_moves_to_go(clocks(0, 60000), 3), false, 0, 19950, 40000},
        limit_case{"moves to go with an increment", with_moves_to_go(clocks(3000, 0, 1000), 2), true, 0, 2250,
                   2250},
        limit_case{"moves to go on a short clock", with_moves_to_go(clocks(400, 0), 2), true, 0, 150, 300},
        limit_case{"the reserve nearer than the cap", with_moves_to_go(clocks(180, 0), 2), true, 0, 40, 130},
        limit_case{"increment", clocks(10000, 0, 2000), true, 0, 2200, 9000},
        limit_case{"increment beyond the clock", clocks(1000, 0, 2000), true, 0, 10, 900},
        limit_case{"negative increment", clocks(10000, 0, -2000), true, 0, 10, 9000},
        // The last move before a time control plans the whole clock less the overhead; the
        // reserve takes it back to 90% of the clock.
        limit_case{"last move before the control", with_moves_to_go(clocks(1500, 1500), 1), true, 0, 1350,
                   1350},
        limit_case{"last move with a little more", with_moves_to_go(clocks(0, 2180), 1), false, 0, 1962,
                   1962},
        limit_case{"last move with an increment", with_moves_to_go(clocks(3000, 0, 1000), 1), true, 0, 2700,
                   2700},
        // A few hundred milliseconds: the overhead is the larger reserve, for the deadline too.
        limit_case{"last move on a short clock", with_moves_to_go(clocks(400, 0), 1), true, 0, 350, 350},
        limit_case{"a short clock", clocks(300, 0), true, 0, 10, 250},
        // Below the overhead nothing is spendable; the 10 ms floor still holds.
        limit_case{"a clock below the overhead", with_moves_to_go(clocks(40, 0), 1), true, 0, 10, 10},
        limit_case{"empty clock", clocks(0, 0), true, 0, 10, 10},
        limit_case{"negative clock", clocks(-5000, 0), true, 0, 10, 10},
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
    // clock * (N + 1) would pass the 64-bit range, and so would 2N.
    times.update(with_moves_to_go(clocks(max, 0), 10), true, 0);
    EXPECT_EQ(times.time_remaining(), ms(max / 20 * 11));
    times.update(with_moves_to_go(clocks(max, 0), std::numeric_limits<unsigned long long>::max()), true, 0);
    EXPECT_EQ(times.time_remaining(), ms(max / 2));
}

// "go wtime 10480 btime 3550 movestogo 2": whichever side the engine plays,
// its move leaves the last one before the control at least a quarter of its
// clock, and keeps the plan it had.
TEST(time_calculation, the_move_before_the_last_leaves_it_half_a_share) {
    position_time t;
    ASSERT_EQ(parse_go("wtime 10480 btime 3550 movestogo 2", t), calculate_mode::normal);
    time_calculation times;
    times.update(t, true, 70);
    EXPECT_EQ(times.time_limit(), ms(5190));
    EXPECT_EQ(times.time_remaining(), ms(7860));  // not the reserve's 9,432 ms

    times.update(t, false, 71);
    EXPECT_EQ(times.time_limit(), ms(1725));
    EXPECT_EQ(times.time_remaining(), ms(3550) * 3 / 4);  // not the reserve's 3,195 ms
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
    EXPECT_EQ(times.time_remaining(), ms(270000 - 5450));

    times.update(clocks(40000, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(39000 / 40 + 1000 - 50));
}

// A bonus close to the clock would plan more than the clock can spare.
TEST_F(bonus_test, bonus_stays_within_the_reserve) {
    times.after_move_update(ms(4650), duration());  // leaves a bonus of 1,400 ms
    ASSERT_EQ(times.bonus_time(), ms(1400));
    times.update(clocks(1500, 0), true, 0);
    EXPECT_EQ(times.time_limit(), ms(1350));  // not (1,500 - 1,400) / 40 + 1,400 - 50
    EXPECT_EQ(times.time_remaining(), ms(1350));
}

// A bonus that plans past the control's cap is cut to the deadline.
TEST_F(bonus_test, the_plan_stays_within_the_deadline) {
    times.after_move_update(ms(4650), duration());  // leaves a bonus of 1,400 ms
    times.update(with_moves_to_go(clocks(1500, 0), 2), true, 0);
    EXPECT_EQ(times.time_remaining(), ms(1125));
    EXPECT_EQ(times.time_limit(), ms(1125));  // not (1,500 - 1,400) / 2 + 1,400 - 50, nor 1,350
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

// The engine raises its overhead when it answers late, after the search had
// stopped itself; a wait for the tables before the search started is no such
// lateness.
TEST_F(bonus_test, a_wait_before_the_search_is_no_overrun) {
    // 8 s waiting for the tables: the search gets its 10 ms and ends in time.
    times.after_move_update(ms(8015), duration(), ms(8000));
    EXPECT_EQ(times.bonus_time(), duration());
    EXPECT_EQ(times.internal_overhead(), ms(50));
    EXPECT_EQ(err(), "");

    // 2 s of waiting, then a search that ends 800 ms after its stop at 7,450 ms.
    times.update(clocks(300000, 0), true, 0);
    times.after_move_update(ms(8250), duration(), ms(2000));
    EXPECT_EQ(times.internal_overhead(), ms(800));
}

// What the search gets: the move's time counts from the read of "go".
TEST(time_calculation, a_wait_before_the_search_comes_off_its_limit_and_deadline) {
    time_calculation times;
    times.update(clocks(300000, 0), true, 0);  // 7,450 ms, deadline 270,000 ms
    EXPECT_EQ(times.time_limit_after(duration()), ms(7450));
    EXPECT_EQ(times.time_limit_after(ms(2000)), ms(5450));
    EXPECT_EQ(times.deadline_after(ms(2000)), ms(268000));
    EXPECT_EQ(times.time_limit_after(ms(7445)), ms(10)) << "the floor holds";
    EXPECT_EQ(times.time_limit_after(ms(9000)), ms(10));
    EXPECT_EQ(times.time_limit_after(-ms(500)), ms(7450)) << "a clock set back took nothing";

    times.update(fixed(1000), true, 0);
    EXPECT_EQ(times.time_limit_after(ms(300)), ms(650));
    EXPECT_EQ(times.deadline_after(ms(300)), ms(650));

    times.set_infinite_time();
    EXPECT_EQ(times.time_limit_after(ms(300)), duration::infinity());
    EXPECT_EQ(times.deadline_after(ms(300)), duration::infinity());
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
