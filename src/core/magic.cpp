#include "core/magic.hpp"

#include "core/platform.hpp"
#include "core/tables.hpp"

uint64_t rook_magic_values[rook_magic_table_size];
uint64_t bishop_magic_values[bishop_magic_table_size];

namespace {

// A ray cut behind its first occupied square. Rays that grow upwards meet their blocker at the
// lowest set bit, the others at the highest; a stop square whose own ray is empty stands in for
// "no blocker" (63 for rising rays, 0 for falling ones).
uint64_t rising_ray(square_sets const& rays, uint64_t square, uint64_t occupancy) {
    uint64_t const blocker = bitscan((rays[square] & occupancy) | (1ULL << 63));
    return rays[square] ^ rays[blocker];
}

uint64_t falling_ray(square_sets const& rays, uint64_t square, uint64_t occupancy) {
    uint64_t const blocker = 63 - static_cast<uint64_t>(__builtin_clzll((rays[square] & occupancy) | 1ULL));
    return rays[square] ^ rays[blocker];
}

uint64_t rook_attacks(uint64_t square, uint64_t occupancy) {
    return rising_ray(ray_n, square, occupancy) | rising_ray(ray_e, square, occupancy) |
           falling_ray(ray_s, square, occupancy) | falling_ray(ray_w, square, occupancy);
}

uint64_t bishop_attacks(uint64_t square, uint64_t occupancy) {
    return rising_ray(ray_ne, square, occupancy) | rising_ray(ray_nw, square, occupancy) |
           falling_ray(ray_se, square, occupancy) | falling_ray(ray_sw, square, occupancy);
}

// Bit j of k decides whether the j-th lowest square of the mask is occupied.
uint64_t subset(uint64_t mask, uint64_t k) {
    uint64_t occupancy = 0;
    for (uint64_t j = 0; mask; ++j) {
        uint64_t const square = bitscan_unset(mask);
        if ((k >> j) & 1) occupancy |= 1ULL << square;
    }
    return occupancy;
}

template <typename Attacks>
void build(uint64_t* values, uint64_t const (&mask)[64], uint64_t const (&multiplier)[64],
           uint64_t const (&shift)[64], uint64_t const (&offsets)[64], Attacks attacks) {
    for (uint64_t square = 0; square < 64; ++square) {
        for (uint64_t k = 0; k < (1ULL << (64 - shift[square])); ++k) {
            uint64_t const occupancy = subset(mask[square], k);
            uint64_t const index = (occupancy * multiplier[square]) >> shift[square];
            values[offsets[square] + index] = attacks(square, occupancy);
        }
    }
}

}  // namespace

void init_magic() {
    build(rook_magic_values, rook_magic_mask, rook_magic_multiplier, rook_magic_shift, rook_magic_offsets,
          rook_attacks);
    build(bishop_magic_values, bishop_magic_mask, bishop_magic_multiplier, bishop_magic_shift,
          bishop_magic_offsets, bishop_attacks);
}
