#ifndef VALKORINE_TUNING_PERFT_HPP
#define VALKORINE_TUNING_PERFT_HPP

#include <cstddef>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "search/history.hpp"

// One move stack for a whole count: each ply appends its moves behind those
// of the plies above it and gives them back when done, so counting allocates
// nothing.
struct perft_ctx {
    static constexpr std::size_t size = 8000;

    move_info moves[size];
    move_info* move_ptr;
    killer_moves killers;

    perft_ctx();
};

// Counts the leaves of the initial position's move tree for every depth from
// 1 to min(max_depth, 8), reporting each on standard error, and compares them
// with the known counts; false at the first mismatch. split_generators
// generates each node as captures followed by quiet moves instead of all
// moves at once, so both forms prove that the split lists add up.
template <bool split_generators>
bool perft(unsigned int max_depth);

// Adds to n the number of leaves of p's move tree `depth` plies deep
// (depth >= 1); the last ply is counted from the list length, unplayed.
template <bool split_generators>
void perft(perft_ctx& ctx, int depth, position const& p, unsigned long long& n);

extern template bool perft<false>(unsigned int);
extern template bool perft<true>(unsigned int);
extern template void perft<false>(perft_ctx&, int, position const&, unsigned long long&);
extern template void perft<true>(perft_ctx&, int, position const&, unsigned long long&);

#endif
