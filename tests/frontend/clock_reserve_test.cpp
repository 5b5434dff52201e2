#include "frontend/clock_reserve.hpp"

#include <gtest/gtest.h>

namespace {

struct reserve_case {
    long long clock_ms;
    long long overhead_ms;
    long long spendable_ms;
};

TEST(clock_reserve_test, keeps_a_tenth_of_the_clock_and_at_least_the_overhead) {
    reserve_case const cases[] = {
        {1500, 50, 1350},       // a tenth is more than the overhead
        {300000, 60, 270000},   // long clocks keep a tenth as well
        {400, 60, 340},         // a few hundred milliseconds: the overhead is more than a tenth
        {300, 0, 270},          // no overhead allowance: still a tenth
        {50, 60, 0},            // the overhead takes all of it
        {60, 60, 0},
        {0, 50, 0},
        {-52, 50, 0},           // a clock already run out
    };
    for (auto const& c : cases) {
        EXPECT_EQ(spendable_time(duration::milliseconds(c.clock_ms), duration::milliseconds(c.overhead_ms)),
                  duration::milliseconds(c.spendable_ms))
            << c.clock_ms << " ms on the clock, " << c.overhead_ms << " ms overhead";
    }
}

TEST(clock_reserve_test, an_endless_clock_stays_far_from_overflow) {
    duration const spendable = spendable_time(duration::infinity(), duration::milliseconds(50));
    EXPECT_GT(spendable, duration::hours(24 * 365));
    EXPECT_LT(spendable, duration::infinity());
}

}  // namespace
