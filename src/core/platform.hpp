#ifndef VALKORINE_CORE_PLATFORM_HPP
#define VALKORINE_CORE_PLATFORM_HPP

#include <cassert>
#include <cstdint>

// The platform layer: threads, locks, clock, memory and system queries, and
// the bit helpers that all bitboard code uses.
#include "core/unix.hpp"

inline constexpr uint64_t bitscan_de_bruijn = 0x03f79d71b4cb0a89ULL;

// The table that the De Bruijn constant determines: the top six bits of the
// constant shifted by n name bit n.
struct bitscan_table_t {
    int index[64];
    constexpr bitscan_table_t() : index() {
        for (int bit = 0; bit < 64; ++bit) index[(bitscan_de_bruijn << bit) >> 58] = bit;
    }
};
inline constexpr bitscan_table_t bitscan_table{};

// Number of the lowest set bit of a non-empty set (De Bruijn multiplication).
inline uint64_t bitscan(uint64_t mask) {
    assert(mask != 0);
    return static_cast<uint64_t>(bitscan_table.index[((mask & (~mask + 1)) * bitscan_de_bruijn) >> 58]);
}

// As bitscan, and clears that bit in the caller's set.
inline uint64_t bitscan_unset(uint64_t& mask) {
    uint64_t const index = bitscan(mask);
    mask &= mask - 1;
    return index;
}

inline uint64_t popcount(uint64_t mask) { return static_cast<uint64_t>(__builtin_popcountll(mask)); }

#endif
