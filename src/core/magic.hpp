#ifndef VALKORINE_CORE_MAGIC_HPP
#define VALKORINE_CORE_MAGIC_HPP

#include <cstdint>

#include "core/magic_values.hpp"

// Slider attacks for any occupancy by the magic-multiplier method: one mask, one multiplication,
// one shift and one load. Built once by init_magic before any thread starts, read-only after.

namespace magic_detail {

// Start of each square's block: running sums of the block sizes 2^(64 - shift).
struct offset_table {
    uint64_t offset[64];
    uint64_t total;
    constexpr explicit offset_table(uint64_t const (&shift)[64]) : offset(), total(0) {
        for (int s = 0; s < 64; ++s) {
            offset[s] = total;
            total += 1ULL << (64 - shift[s]);
        }
    }
};

inline constexpr offset_table rook_offsets{rook_magic_shift};
inline constexpr offset_table bishop_offsets{bishop_magic_shift};

}  // namespace magic_detail

inline constexpr auto const& rook_magic_offsets = magic_detail::rook_offsets.offset;
inline constexpr auto const& bishop_magic_offsets = magic_detail::bishop_offsets.offset;
inline constexpr uint64_t rook_magic_table_size = magic_detail::rook_offsets.total;
inline constexpr uint64_t bishop_magic_table_size = magic_detail::bishop_offsets.total;
static_assert(rook_magic_table_size == 102400 && bishop_magic_table_size == 5248);

// The attack sets, at offset + index. Static storage: the lookups address them directly.
extern uint64_t rook_magic_values[rook_magic_table_size];
extern uint64_t bishop_magic_values[bishop_magic_table_size];

// Builds both tables, the rook table first.
void init_magic();

// The squares a rook (bishop) on `square` attacks: each line up to and including the first
// occupied square, or to the edge. Both colours block alike.
inline uint64_t rook_magic(uint64_t square, uint64_t occupancy) {
    uint64_t const index =
        ((occupancy & rook_magic_mask[square]) * rook_magic_multiplier[square]) >> rook_magic_shift[square];
    return rook_magic_values[rook_magic_offsets[square] + index];
}

inline uint64_t bishop_magic(uint64_t square, uint64_t occupancy) {
    uint64_t const index = ((occupancy & bishop_magic_mask[square]) * bishop_magic_multiplier[square]) >>
                           bishop_magic_shift[square];
    return bishop_magic_values[bishop_magic_offsets[square] + index];
}

#endif
