#ifndef VALKORINE_CORE_MOVES_HPP
#define VALKORINE_CORE_MOVES_HPP

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/position.hpp"

// Appends every legal move of the side to move at `moves` and advances it.
// Order: king moves, castling (queen side, king side), then (unless in
// double check) pawn double steps, single steps, captures toward the a-file,
// captures toward the h-file, en passant, then queens, rooks, bishops and
// knights, each piece by ascending square and its targets ascending. The
// caller's array must hold max_moves entries; `sort` is left alone.
void calculate_moves(position const& p, move_info*& moves, check_map const& check);

#endif
