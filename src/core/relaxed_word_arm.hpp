#ifndef VALKORINE_CORE_RELAXED_WORD_HPP
#define VALKORINE_CORE_RELAXED_WORD_HPP

#include <bit>
#include <cstdint>

// The words of the tables that all search workers read and write at once without a lock
// (transposition table, pawn cache). ARMv5 has no 64-bit atomic load or store: there a relaxed
// 64-bit atomic is a call into libatomic, a compare-and-swap through the kernel or a lock, at every
// table access of the node path. This edition reads and writes each word as two relaxed 32-bit
// halves instead, plain loads and stores. The word keeps its place and byte order in memory, so the
// tables' layout and key checks are those of the other editions.
//
// What that costs: a reader may see the halves of two different writes of a word, and two writers
// may leave an entry whose halves come from different writes. Each half of a key word checks only
// the same half of the data, so such an entry passes the check when its low halves come from one
// write and its high halves from another for the same position, or, less often, from a position
// whose key agrees with the probed one in the checked low bits. The high halves (the table's value,
// bound and move target; the pawn cache's end-game scores and passed pawns on ranks 5 to 8) still
// come from the probed position but for a chance of one in 2^32; the low halves (depth, age, static
// evaluation and the move's flags, piece and source; the middle-game scores and passed pawns on ranks
// 1 to 4) may not. The pawn cache stores the same data for the same structure, and a table move is
// checked, its shape included, before it is played or enters a variation. Such a mixture needs two
// threads on one entry within a few stores of each other: on a one-core ARMv5 a thread switch inside
// that window.

// Byte order decides which half of the word each address holds.
static_assert(std::endian::native == std::endian::little);
static_assert(__atomic_always_lock_free(sizeof(uint32_t), 0));

// Whether a reader may see the halves of two different writes of one word: here it may.
inline constexpr bool relaxed_word_halves_may_tear = true;

namespace relaxed_word_detail {

// A half may alias the 64-bit word it is part of.
using half = uint32_t __attribute__((may_alias));

inline half const* halves(uint64_t const& word) { return reinterpret_cast<half const*>(&word); }
inline half* halves(uint64_t& word) { return reinterpret_cast<half*>(&word); }

}  // namespace relaxed_word_detail

inline uint64_t load_relaxed(uint64_t const& word) {
    relaxed_word_detail::half const* const h = relaxed_word_detail::halves(word);
    uint64_t const low = __atomic_load_n(&h[0], __ATOMIC_RELAXED);
    uint64_t const high = __atomic_load_n(&h[1], __ATOMIC_RELAXED);
    return low | high << 32;
}

inline void store_relaxed(uint64_t& word, uint64_t value) {
    relaxed_word_detail::half* const h = relaxed_word_detail::halves(word);
    __atomic_store_n(&h[0], static_cast<uint32_t>(value), __ATOMIC_RELAXED);
    __atomic_store_n(&h[1], static_cast<uint32_t>(value >> 32), __ATOMIC_RELAXED);
}

#endif
