#ifndef VALKORINE_TESTS_CORE_SQUARE_NAMES_HPP
#define VALKORINE_TESTS_CORE_SQUARE_NAMES_HPP

#include <cstdint>

// Squares by their algebraic names, for readable board tests.
constexpr int sq(char const* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }
constexpr uint64_t bit(int square) { return 1ULL << square; }

#endif
