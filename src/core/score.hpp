#ifndef VALKORINE_CORE_SCORE_HPP
#define VALKORINE_CORE_SCORE_HPP

#include <ostream>

// A middle-game / end-game pair of centipawn values. All arithmetic works per part in 16-bit
// two's complement and wraps: evaluation terms are small, and wrapping keeps it branch-free.
struct score {
    short mg_;
    short eg_;

    constexpr score() : mg_(0), eg_(0) {}
    constexpr score(short mg, short eg) : mg_(mg), eg_(eg) {}

    // Single parts, for the tuner.
    constexpr short& mg() { return mg_; }
    constexpr short& eg() { return eg_; }
    constexpr short mg() const { return mg_; }
    constexpr short eg() const { return eg_; }

    constexpr score operator+(score const& o) const { return score(wrap(mg_ + o.mg_), wrap(eg_ + o.eg_)); }
    constexpr score operator-(score const& o) const { return score(wrap(mg_ - o.mg_), wrap(eg_ - o.eg_)); }
    constexpr score operator-() const { return score(wrap(-mg_), wrap(-eg_)); }
    constexpr score& operator+=(score const& o) { return *this = *this + o; }
    constexpr score& operator-=(score const& o) { return *this = *this - o; }
    constexpr score operator*(short f) const { return score(wrap(mg_ * f), wrap(eg_ * f)); }
    // Per-part product: weights a pair by a pair.
    constexpr score operator*(score const& o) const { return score(wrap(mg_ * o.mg_), wrap(eg_ * o.eg_)); }
    constexpr bool operator==(score const& o) const { return mg_ == o.mg_ && eg_ == o.eg_; }
    constexpr bool operator!=(score const& o) const { return !(*this == o); }

    // The tapered value for a total middle-game material (both sides, kings excluded), by the
    // phase thresholds of eval_values.
    short scale(short material) const;

private:
    static constexpr short wrap(int v) { return static_cast<short>(v); }
};

// "mg eg", no line end.
std::ostream& operator<<(std::ostream& out, score const& s);

#endif
