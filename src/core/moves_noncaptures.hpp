#ifndef VALKORINE_CORE_MOVES_NONCAPTURES_HPP
#define VALKORINE_CORE_MOVES_NONCAPTURES_HPP

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/position.hpp"

// Appends the legal quiet moves: castling (queen side, king side), king
// moves, then (unless in double check) pawn double steps, single steps with
// quiet promotions, then queen, rook, bishop and knight moves. With
// only_checks the list shrinks to a superset of the quiet moves that give
// check, for the quiescence search. `sort` is left alone.
template <bool only_checks>
void calculate_moves_noncaptures(position const& p, move_info*& moves, check_map const& check);

extern template void calculate_moves_noncaptures<false>(position const&, move_info*&, check_map const&);
extern template void calculate_moves_noncaptures<true>(position const&, move_info*&, check_map const&);

#endif
