#ifndef VALKORINE_CORE_MOVES_CAPTURES_HPP
#define VALKORINE_CORE_MOVES_CAPTURES_HPP

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/position.hpp"

// Appends the legal captures (capturing promotions and en passant included)
// with `sort` = 32 x victim - attacker in middle-game material: king
// captures, pawn captures toward the a-file, toward the h-file, en passant,
// then queen, rook, bishop and knight captures. Nothing is sorted here.
void calculate_moves_captures(position const& p, move_info*& moves, check_map const& check);

#endif
