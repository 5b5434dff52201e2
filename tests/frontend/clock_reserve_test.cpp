#include "frontend/clock_reserve.hpp"

#include <gtest/gtest.h>

#include <cstdint>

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

struct deadline_case {
    char const* what;
    duration clock;
    uint64_t moves_to_control;
    duration deadline;
};

TEST(clock_reserve_test, a_deadline_leaves_the_later_moves_half_a_share) {
    auto const ms = [](long long n) { return duration::milliseconds(n); };
    duration const overhead = ms(50);
    deadline_case const cases[] = {
        {"two moves to go", ms(10480), 2, ms(7860)},
        {"two moves to go on the other clock", ms(3550), 2, ms(3550) * 3 / 4},
        {"three moves to go", ms(60000), 3, ms(40000)},
        {"forty moves to go", ms(300000), 40, ms(153750)},
        {"more moves than a clock has ticks", ms(1000), UINT64_MAX, ms(500)},
        {"more moves than a signed count holds", ms(1000), uint64_t{1} << 63, ms(500)},
        {"the reserve is nearer", ms(180), 2, ms(130)},
        {"the last move before the control", ms(10480), 1, ms(9432)},
        {"no control", ms(10480), no_time_control, ms(9432)},
        {"an empty clock", ms(0), 2, ms(10)},
        {"a clock run out", ms(-52), 2, ms(10)},
    };
    for (deadline_case const& c : cases)
        EXPECT_EQ(move_deadline(c.clock, c.moves_to_control, overhead), c.deadline) << c.what;
}

// The cap is clock * (N + 1) / (2N) rounded down, give or take a tick, even
// where the product passes the 64-bit range.
TEST(clock_reserve_test, the_cap_of_any_clock_stays_in_range) {
    duration const a_century = duration::hours(24 * 365 * 100);
    for (duration const clock : {duration::infinity(), duration::infinity() / 3, a_century}) {
        for (int64_t const n : {2, 3, 9, 40, 1000}) {
            int64_t const exact = muldiv(clock.ticks(), n + 1, 2 * n);
            duration const cap = control_cap(clock, static_cast<uint64_t>(n));
            EXPECT_LE(cap.ticks(), exact) << clock.ticks() << " ticks, " << n << " moves";
            EXPECT_GE(cap.ticks(), exact - 1) << clock.ticks() << " ticks, " << n << " moves";
        }
    }
}

}  // namespace
