#ifndef VALKORINE_CORE_TIME_HPP
#define VALKORINE_CORE_TIME_HPP

// Time spans and time stamps in clock ticks (microseconds). Unit conversions
// multiply before they divide and saturate at the ends of the 64-bit range
// instead of wrapping.

#include <compare>
#include <cstdint>

class timestamp;

class duration {
public:
    constexpr duration() : d_(0) {}
    duration(timestamp const& a, timestamp const& b);

    static constexpr duration hours(long long n) { return duration(n * 3600000000LL); }
    static constexpr duration minutes(long long n) { return duration(n * 60000000LL); }
    static constexpr duration seconds(long long n) { return duration(n * 1000000LL); }
    static duration milliseconds(long long n);
    static duration nanoseconds(long long n);
    static duration picoseconds(long long n);
    static constexpr duration infinity() { return duration(INT64_MAX); }

    // Whole units, for non-negative spans.
    constexpr int64_t hours() const { return d_ / 1000000 / 3600; }
    constexpr int64_t minutes() const { return d_ / 1000000 / 60; }
    constexpr int64_t seconds() const { return d_ / 1000000; }
    int64_t milliseconds() const;
    int64_t nanoseconds() const;
    int64_t picoseconds() const;

    // items per second over this span, which must not be empty.
    int64_t get_items_per_second(long long items) const;

    constexpr duration operator-() const { return duration(-d_); }
    constexpr duration operator+(duration const& o) const { return duration(d_ + o.d_); }
    constexpr duration operator-(duration const& o) const { return duration(d_ - o.d_); }
    constexpr duration operator*(int64_t f) const { return duration(d_ * f); }
    constexpr duration operator/(int64_t f) const { return duration(d_ / f); }
    constexpr duration& operator+=(duration const& o) {
        d_ += o.d_;
        return *this;
    }
    constexpr duration& operator-=(duration const& o) {
        d_ -= o.d_;
        return *this;
    }
    constexpr duration& operator*=(int64_t f) {
        d_ *= f;
        return *this;
    }
    constexpr duration& operator/=(int64_t f) {
        d_ /= f;
        return *this;
    }

    constexpr auto operator<=>(duration const&) const = default;

    constexpr bool negative() const { return d_ < 0; }
    constexpr bool empty() const { return d_ == 0; }
    constexpr void clear() { d_ = 0; }
    constexpr duration absolute() const { return duration(d_ < 0 ? -d_ : d_); }

    // The span in ticks.
    constexpr int64_t ticks() const { return d_; }

private:
    explicit constexpr duration(int64_t d) : d_(d) {}
    friend class timestamp;
    int64_t d_;
};

class timestamp {
public:
    // Now.
    timestamp();

    constexpr auto operator<=>(timestamp const&) const = default;
    constexpr timestamp operator+(duration const& d) const { return timestamp(t_ + d.d_); }

    friend duration operator-(timestamp const& a, timestamp const& b);

    // Ticks since the clock's epoch.
    constexpr int64_t ticks() const { return t_; }

private:
    explicit constexpr timestamp(int64_t t) : t_(t) {}
    friend class duration;
    int64_t t_;
};

duration operator-(timestamp const& a, timestamp const& b);

// v * mul / div, truncated toward zero; the exact quotient whenever it fits in
// 64 bits, and the nearest end of the signed 64-bit range when it does not.
// div must not be 0.
int64_t muldiv(int64_t v, int64_t mul, int64_t div);

#endif
