// Finds the magic multipliers of the slider attack tables and prints them as C++ arrays for
// src/core/magic_values.hpp. A developer tool, not part of the engine:
//
//     g++ -std=c++20 -O2 -o /tmp/magic_finder tools/magic_finder/magic_finder.cpp && /tmp/magic_finder
//
// Every subset of a square's mask must land on an index of its own (2^n subsets, 2^n slots), which
// random multipliers practically never achieve, so the multiplier is built to a plan. With W = 64 - n
// the index window, mask bit p contributes a_p = M << p: its window part u_p (bits W..63) and its
// low part l_p (bits below W). If the low parts of all mask bits add up to less than 2^W, no sum of
// them carries into the window, and the index of a subset is the sum of its u_p modulo 2^n. That
// sum is a bijection when the lowest set bits of the u_p are n different bits (peel the subset off
// from bit 0 upwards). The lowest set bit of u_p is the lowest multiplier bit at or above W - p, so
// the search places multiplier bits just above these thresholds, highest threshold first, and
// backtracks whenever two thresholds meet the same offset or the low parts grow too large. A last
// check of all subsets confirms each result. A fixed seed orders the choices, so the output is
// reproducible.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

uint64_t line_mask(int square, int const (*directions)[2]) {
    uint64_t mask = 0;
    for (int d = 0; d < 4; ++d) {
        int const dr = directions[d][0];
        int const df = directions[d][1];
        for (int r = square / 8 + dr, f = square % 8 + df;
             r + dr >= 0 && r + dr < 8 && f + df >= 0 && f + df < 8; r += dr, f += df) {
            mask |= 1ULL << (r * 8 + f);
        }
    }
    return mask;
}

bool all_subsets_distinct(uint64_t mask, uint64_t multiplier, int bits) {
    std::vector<bool> seen(size_t{1} << bits);
    uint64_t subset = 0;
    do {
        uint64_t const index = (subset * multiplier) >> (64 - bits);
        if (seen[index]) return false;
        seen[index] = true;
        subset = (subset - mask) & mask;  // next subset of the mask
    } while (subset != 0);
    return true;
}

class search {
public:
    search(uint64_t mask, std::mt19937_64& rng) : mask_(mask), rng_(rng) {
        for (uint64_t m = mask; m; m &= m - 1) positions_.push_back(__builtin_ctzll(m));
        bits_ = static_cast<int>(positions_.size());
        window_ = 64 - bits_;
        // Highest threshold first: it belongs to the lowest mask bit.
        for (int p : positions_) thresholds_.push_back(window_ - p);
    }

    // Zero when the node budget runs out first.
    uint64_t run() {
        budget_ = 100000;
        return extend(0, 0);
    }

private:
    // The offset of the lowest multiplier bit at or above threshold t, or -1 when it lies beyond
    // the window.
    int offset(uint64_t multiplier, int t) const {
        uint64_t const above = t <= 0 ? multiplier : multiplier & ~((1ULL << t) - 1);
        if (!above) return -1;
        int const o = __builtin_ctzll(above) - t;
        return o < bits_ ? o : -1;
    }

    // The low parts of all mask bits together stay below 2^W.
    bool low_parts_fit(uint64_t multiplier) const {
        unsigned __int128 sum = 0;
        for (int i = 0; i < bits_; ++i) {
            int const t = thresholds_[i];
            if (t <= 0) continue;
            sum += static_cast<unsigned __int128>(multiplier & ((1ULL << t) - 1)) << positions_[i];
        }
        return sum < (static_cast<unsigned __int128>(1) << window_);
    }

    // The first `count` thresholds have offsets, all different.
    bool offsets_distinct(uint64_t multiplier, int count) const {
        uint64_t seen = 0;
        for (int i = 0; i < count; ++i) {
            int const o = offset(multiplier, thresholds_[i]);
            if (o < 0 || (seen >> o & 1)) return false;
            seen |= 1ULL << o;
        }
        return true;
    }

    uint64_t extend(uint64_t multiplier, int done) {
        if (--budget_ < 0) return 0;
        if (done == bits_) return all_subsets_distinct(mask_, multiplier, bits_) ? multiplier : 0;
        int const t = thresholds_[done];
        std::vector<uint64_t> candidates;
        if (offset(multiplier, t) >= 0) candidates.push_back(multiplier);
        for (int m = t < 0 ? 0 : t; m < t + bits_ && m < 64; ++m) {
            uint64_t const next = multiplier | (1ULL << m);
            if (next != multiplier) candidates.push_back(next);
        }
        std::shuffle(candidates.begin(), candidates.end(), rng_);
        for (uint64_t next : candidates) {
            if (!offsets_distinct(next, done + 1) || !low_parts_fit(next)) continue;
            if (uint64_t const found = extend(next, done + 1)) return found;
        }
        return 0;
    }

    uint64_t mask_;
    std::mt19937_64& rng_;
    std::vector<int> positions_;
    std::vector<int> thresholds_;
    int bits_ = 0;
    int window_ = 0;
    long budget_ = 0;
};

bool print_table(char const* name, int const (*directions)[2], std::mt19937_64& rng) {
    std::printf("inline constexpr uint64_t %s[64] = {\n", name);
    for (int square = 0; square < 64; ++square) {
        uint64_t const mask = line_mask(square, directions);
        uint64_t multiplier = 0;
        for (int attempt = 0; attempt < 1000 && !multiplier; ++attempt) multiplier = search(mask, rng).run();
        if (!multiplier) {
            std::fprintf(stderr, "%s: no multiplier found for square %d\n", name, square);
            return false;
        }
        std::printf("%s0x%016llxULL,%s", square % 4 == 0 ? "    " : " ",
                    static_cast<unsigned long long>(multiplier), square % 4 == 3 ? "\n" : "");
    }
    std::printf("};\n");
    return true;
}

}  // namespace

int main() {
    int const rook_directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int const bishop_directions[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    std::mt19937_64 rng(20240601);
    bool const ok = print_table("rook_magic_multiplier", rook_directions, rng) &&
                    print_table("bishop_magic_multiplier", bishop_directions, rng);
    return ok ? 0 : 1;
}
