#ifndef VALKORINE_CORE_RELAXED_WORD_HPP
#define VALKORINE_CORE_RELAXED_WORD_HPP

#include <atomic>
#include <cstdint>

// The words of the tables that all search workers read and write at once without a lock
// (transposition table, pawn cache) are accessed as relaxed atomics: the same plain loads and
// stores on the machine, but defined behaviour for the compiler and clean under ThreadSanitizer.
// Such a word is declared alignas(8): uint64_t itself is less aligned on i386.

inline uint64_t load_relaxed(uint64_t const& word) {
    // atomic_ref takes no const object; a load writes nothing.
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(word)).load(std::memory_order_relaxed);
}

inline void store_relaxed(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

// Whether a reader may see the halves of two different writes of one word: never here.
inline constexpr bool relaxed_word_halves_may_tear = false;

// ARMv5 has no 64-bit atomic loads and stores: the arm edition has a variant of this file.
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free);
static_assert(std::atomic_ref<uint64_t>::required_alignment <= 8);

#endif
