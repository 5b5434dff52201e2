/*
 * Converts microsecond ticks to and from other units with muldiv. It first cancels the factors 2
 * and 5 that both operands share, then tries a plain 64-bit product. When that overflows, it
 * builds a 128-bit product from 32-bit halves, divides it bit by bit, and clamps the result to the
 * signed range. timestamp reads get_time(), so its ticks are microseconds.
 */
#include "core/time.hpp"

#include <cassert>

#include "core/unix.hpp"

namespace {

// Cancels the common factors 2 and 5 of a and b: all that decimal unit
// conversions share.
void cancel_common_factors(int64_t& a, int64_t& b) {
    while (a % 2 == 0 && b % 2 == 0) {
        a /= 2;
        b /= 2;
    }
    while (a % 5 == 0 && b % 5 == 0) {
        a /= 5;
        b /= 5;
    }
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// a * b as a 128-bit number (hi, lo), from 32-bit halves: the 32-bit
// deliverables have no 128-bit integer type.
void multiply_wide(uint64_t a, uint64_t b, uint64_t& hi, uint64_t& lo) {
    uint64_t const a_lo = a & 0xffffffffu, a_hi = a >> 32;
    uint64_t const b_lo = b & 0xffffffffu, b_hi = b >> 32;
    uint64_t const p0 = a_lo * b_lo;
    uint64_t const p1 = a_lo * b_hi;
    uint64_t const p2 = a_hi * b_lo;
    uint64_t const p3 = a_hi * b_hi;
    // middle sums the carry from the low product and the low halves of the cross products; its
    // upper bits carry into hi.
    uint64_t const middle = (p0 >> 32) + (p1 & 0xffffffffu) + (p2 & 0xffffffffu);
    lo = (p0 & 0xffffffffu) | (middle << 32);
    hi = p3 + (p1 >> 32) + (p2 >> 32) + (middle >> 32);
}

// (hi, lo) / d, saturated at the largest 64-bit value. Bit by bit: only taken
// when the product overflows, which unit conversions never do.
uint64_t divide_wide(uint64_t hi, uint64_t lo, uint64_t d) {
    // When hi is at least d, the quotient needs more than 64 bits, so the result saturates.
    if (hi >= d) return UINT64_MAX;
    uint64_t remainder = hi;
    uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        // A bit shifted out of the top means the remainder exceeds d, so the subtraction is valid
        // even though it wraps.
        bool const carry = remainder >> 63;
        remainder = (remainder << 1) | ((lo >> bit) & 1);
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1;
        }
    }
    return quotient;
}

}  // namespace

int64_t muldiv(int64_t v, int64_t mul, int64_t div) {
    assert(div != 0);
    // Example: milliseconds(n) passes 1000000/1000; after cancelling it is 1000/1, so the plain
    // path returns n*1000.
    cancel_common_factors(mul, div);
    cancel_common_factors(v, div);

    int64_t product;
    // INT64_MIN / -1 would overflow the plain division, so it also takes the wide path.
    if (!__builtin_mul_overflow(v, mul, &product) && !(product == INT64_MIN && div == -1))
        return product / div;

    // The sign of the result comes from the signs of the three operands; the wide arithmetic works
    // on magnitudes only.
    bool const negative = ((v < 0) != (mul < 0)) != (div < 0);
    uint64_t hi, lo;
    multiply_wide(magnitude(v), magnitude(mul), hi, lo);
    uint64_t const quotient = divide_wide(hi, lo, magnitude(div));
    // A negative result can reach 2^63 in magnitude, which is exactly INT64_MIN.
    if (negative) return quotient >= magnitude(INT64_MIN) ? INT64_MIN : -static_cast<int64_t>(quotient);
    return quotient > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(quotient);
}

duration::duration(timestamp const& a, timestamp const& b) : d_(a.t_ - b.t_) {}

duration duration::milliseconds(long long n) { return duration(muldiv(n, 1000000, 1000)); }

duration duration::nanoseconds(long long n) { return duration(muldiv(n, 1000000, 1000000000)); }

duration duration::picoseconds(long long n) { return duration(muldiv(n, 1000000, 1000000000000LL)); }

int64_t duration::milliseconds() const { return muldiv(d_, 1000, 1000000); }

int64_t duration::nanoseconds() const { return muldiv(d_, 1000000000, 1000000); }

int64_t duration::picoseconds() const { return muldiv(d_, 1000000000000LL, 1000000); }

// Computes items * 1000000 / ticks, so an empty span would divide by zero.
int64_t duration::get_items_per_second(long long items) const { return muldiv(items, 1000000, d_); }

timestamp::timestamp() : t_(static_cast<int64_t>(get_time())) {}

duration operator-(timestamp const& a, timestamp const& b) { return duration(a, b); }
