#ifndef VALKORINE_CORE_RANDOM_HPP
#define VALKORINE_CORE_RANDOM_HPP

// The shared random source: a walk through a fixed byte table with one cursor
// for bytes and one for 64-bit values. Seeding only places the cursors; the
// state can be saved and restored, so that the Zobrist keys come from a fixed
// state whatever the seed. Every draw, push and pop is locked.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t precomputed_random_data_size = 31200;
extern unsigned char const precomputed_random_data[precomputed_random_data_size];

// Before any other thread exists; takes no lock.
void init_random(unsigned long long seed);

// The eight bytes after the previous draw's, little-endian.
uint64_t get_random_unsigned_long_long();
unsigned char get_random_unsigned_char();

void push_rng_state();

// Restores the last pushed state. Without one the process ends with status 1.
void pop_rng_state();

#endif
