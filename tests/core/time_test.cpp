/*
 * Checks the duration and timestamp types, and a 64-bit multiply-then-divide that saturates
 * instead of wrapping. The cases show that one tick is one microsecond: 1500 ms is 1,500,000
 * ticks, and 1999 ns truncates to 1 tick. Conversions, division and muldiv all truncate toward
 * zero.
 */
#include "core/time.hpp"

#include <gtest/gtest.h>

namespace {

// These are the int64 limits that the saturating cases expect.
constexpr int64_t max = INT64_MAX;
constexpr int64_t min = INT64_MIN;

TEST(duration_test, unit_conversions_truncate_toward_zero) {
    struct {
        duration span;
        int64_t ticks;
    } const made[] = {
        {duration::milliseconds(1500), 1500000}, {duration::picoseconds(2000000), 2},
        {duration::nanoseconds(1999), 1},        {duration::seconds(3), 3000000},
        {duration::minutes(2), 120000000},       {duration::hours(1), 3600000000},
    };
    for (auto const& c : made) EXPECT_EQ(c.span.ticks(), c.ticks);

    EXPECT_EQ(duration::milliseconds(1500).milliseconds(), 1500);
    // 1999 ticks read back as 1 ms. Truncation is toward zero, so -1500 ticks give -1 ms, not -2.
    EXPECT_EQ(duration::nanoseconds(1999000).milliseconds(), 1);      // 1,999 ticks
    EXPECT_EQ((-duration::nanoseconds(1500000)).milliseconds(), -1);  // -1,500 ticks
    EXPECT_EQ(duration::picoseconds(3000000).nanoseconds(), 3000);    // 3 ticks
    EXPECT_EQ(duration::seconds(1).picoseconds(), 1000000000000LL);
    EXPECT_EQ((duration::hours(2) + duration::minutes(59)).hours(), 2);
    EXPECT_EQ(duration::seconds(3599).minutes(), 59);
}

TEST(duration_test, items_per_second) {
    EXPECT_EQ(duration::milliseconds(250).get_items_per_second(500), 2000);
    // Ten items over 3 s is 3.33 per second, truncated to 3.
    EXPECT_EQ(duration::seconds(3).get_items_per_second(10), 3);
    // Many nodes over a long span: the product exceeds 64 bits, the rate does not.
    EXPECT_EQ(duration::hours(100).get_items_per_second(360000000000000LL), 1000000000);
}

TEST(duration_test, arithmetic_and_comparison) {
    // 10 s - 4 s = 6 s, then * 3 = 18 s, then / 4 = 4.5 s, so division keeps sub-second precision.
    duration d = duration::seconds(10);
    d -= duration::seconds(4);
    d *= 3;
    d /= 4;
    EXPECT_EQ(d, duration::milliseconds(4500));
    EXPECT_EQ((-d).absolute(), d);
    EXPECT_TRUE((-d).negative());
    EXPECT_FALSE(d.empty());
    d.clear();
    EXPECT_TRUE(d.empty());
    // -7 s / 2 is exactly -3.5 s, which is -3,500,000 ticks.
    EXPECT_EQ((duration::seconds(-7) / 2).ticks(), -3500000);
    EXPECT_LT(duration::hours(1000000), duration::infinity());
    EXPECT_GT(duration::infinity(), duration());
    // Infinity holds the largest tick count, so every finite span compares below it.
    EXPECT_EQ(duration::infinity().ticks(), max);
}

TEST(timestamp_test, later_stamps_give_non_negative_spans) {
    timestamp const a;
    timestamp const b;
    EXPECT_FALSE((b - a).negative());
    EXPECT_FALSE(b < a);
    timestamp const later = a + duration::seconds(5);
    EXPECT_TRUE(a < later);
    EXPECT_EQ(later - a, duration::seconds(5));
    // duration(a, b) measures a minus b, so passing the earlier stamp first gives -5 s.
    EXPECT_EQ(duration(a, later), duration::seconds(-5));
}

// muldiv yields v * mul / div even when the product leaves 64 bits, truncating toward zero: 7 * 3
// / 2 = 10.5 gives 10, and -7 * 3 / 2 gives -10. When the true quotient is outside int64, the
// result saturates by its sign. For example, min * 2 / -2 is -min, one above max, so it gives max.
TEST(muldiv_test, exact_where_it_fits_saturated_where_it_does_not) {
    struct {
        int64_t v, mul, div, want;
    } const cases[] = {
        {1500, 1000000, 1000, 1500000},
        {-1500, 1000, 1000000, -1},
        {7, 3, 2, 10},
        {-7, 3, 2, -10},
        {7, -3, -2, 10},
        {0, 1000, 7, 0},
        {5, 0, 3, 0},
        // the product leaves 64 bits, the quotient fits and is exact
        {max, 3, 7, 3952873730080618203},
        {-max, 3, 7, -3952873730080618203},
        {max - 1, max - 3, max - 2, 9223372036854775804},
        {9000000000000000000, 1000000, 3000001, 2999999000000333333},
        {max, 1000, 1000, max},
        {max / 3, 6, 4, max / 2},
        {3000000000000000000, 7, 7000, 3000000000000000},
        {min, 3, 3, min},
        {min, 2, -2, max},  // -min does not fit
        // the quotient leaves 64 bits
        {max, 1000000000, 1000000, max},
        {min, 1000000000, 1000000, min},
        {max, -1000000000, 1000000, min},
        {max, 2, 1, max},
        {min, -1, 1, max},
        {min, 1, -1, max},
        {max, max, 7, max},
        {min, min, 1, max},
    };
    for (auto const& c : cases)
        EXPECT_EQ(muldiv(c.v, c.mul, c.div), c.want) << c.v << " * " << c.mul << " / " << c.div;
}

// Conversions saturate: infinity in nanoseconds would be max * 1000, so it clamps to max.
// milliseconds(max) likewise clamps to max ticks.
TEST(muldiv_test, large_spans_convert_without_wrapping) {
    EXPECT_EQ(duration::infinity().milliseconds(), max / 1000);
    EXPECT_EQ(duration::infinity().nanoseconds(), max);
    EXPECT_EQ((-duration::infinity()).picoseconds(), min);
    EXPECT_EQ(duration::milliseconds(max).ticks(), max);
}

}  // namespace
