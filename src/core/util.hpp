#ifndef VALKORINE_CORE_UTIL_HPP
#define VALKORINE_CORE_UTIL_HPP

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/notation.hpp"  // move text: move_to_string, move_to_san, parse_move ...
#include "core/position.hpp"

// Plays a legal move of the side to move, built as the generators build
// moves: pieces, king squares, castling rights, en-passant square, material,
// base evaluation and pawn hash follow incrementally. The Zobrist hash is
// the caller's (update_zobrist_hash from the position before the move).
void apply_move(position& p, move const& m);

// Whether a move from elsewhere (killer, hash table) is legal in p, without
// generating moves. `check` must be p's check map. The move's fields need not
// belong together (a torn table entry): one that its piece cannot make, or
// with flags that do not fit it, is refused, so is one without a piece.
bool do_is_valid_move(position const& p, move const& m, check_map const& check);
bool is_valid_move(position const& p, move const& m, check_map const& check);

// Whether m is, as a whole 64-bit value, one of p's legal moves.
bool validate_move(position const& p, move const& m);

// Whether m is, as a whole 64-bit value, one of the moves in [begin, end).
bool validate_move(move const& m, move_info const* begin, move_info const* end);

#endif
