/*
 * Generates every legal move for the side to move by picking a colour-specialised routine and
 * running the shared generator blocks in a fixed order. King moves and castling come first,
 * because in double check they are the only blocks run.
 */
#include "core/moves.hpp"

#include "core/moves_common.hpp"

namespace {

using movegen::list_kind;

template <color::type c>
void generate_all(position const& p, move_info*& moves, check_map const& check) {
    movegen::add_king_moves<list_kind::all>(p, moves);
    movegen::add_castling<c>(p, moves, check, true, true);
    // In double check only the king can move. Castling has already returned empty, since it
    // refuses any check.
    if (check.multiple) {
        return;
    }
    movegen::add_pawn_steps<c, list_kind::all>(p, moves, check);
    movegen::add_pawn_captures<c, list_kind::all>(p, moves, check);
    movegen::add_en_passant<c, list_kind::all>(p, moves, check);
    movegen::add_piece_moves<list_kind::all>(p, moves, check);
}

}  // namespace

void calculate_moves(position const& p, move_info*& moves, check_map const& check) {
    if (p.c == color::white) {
        generate_all<color::white>(p, moves, check);
    } else {
        generate_all<color::black>(p, moves, check);
    }
}
