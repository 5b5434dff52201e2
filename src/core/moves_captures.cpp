/*
 * Generates only captures for the side to move through a colour-specialised routine. The captures
 * list kind makes every block filter targets to enemy pieces and fill in the sort key. Castling
 * and pawn steps never capture, so they are not run.
 */
#include "core/moves_captures.hpp"

#include "core/moves_common.hpp"

namespace {

using movegen::list_kind;

template <color::type c>
void generate_captures(position const& p, move_info*& moves, check_map const& check) {
    movegen::add_king_moves<list_kind::captures>(p, moves);
    // With two checkers only king captures can be legal.
    if (check.multiple) {
        return;
    }
    movegen::add_pawn_captures<c, list_kind::captures>(p, moves, check);
    movegen::add_en_passant<c, list_kind::captures>(p, moves, check);
    movegen::add_piece_moves<list_kind::captures>(p, moves, check);
}

}  // namespace

void calculate_moves_captures(position const& p, move_info*& moves, check_map const& check) {
    if (p.c == color::white) {
        generate_captures<color::white>(p, moves, check);
    } else {
        generate_captures<color::black>(p, moves, check);
    }
}
