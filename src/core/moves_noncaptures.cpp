/*
 * Generates quiet moves, or with only_checks a shorter list of quiet moves that can give check,
 * through a colour-specialised routine. Castling runs before king moves here. In double check only
 * those two blocks run.
 */
#include "core/moves_noncaptures.hpp"

#include "core/moves_common.hpp"

namespace {

using movegen::list_kind;

template <color::type c, bool only_checks>
void generate_noncaptures(position const& p, move_info*& moves, check_map const& check) {
    constexpr list_kind kind = only_checks ? list_kind::quiet_checks : list_kind::quiets;
    if constexpr (only_checks) {
        // Only a rook landing on the enemy king's file can give check.
        unsigned int const enemy_king_file = static_cast<unsigned int>(p.king_pos[1 - c]) % 8;
        // Queen-side castling puts the rook on the d-file (file 3) and king-side on the f-file
        // (file 5).
        movegen::add_castling<c>(p, moves, check, enemy_king_file == 3, enemy_king_file == 5);
        // A quiet king step can only check by discovery, so king moves are skipped unless the king
        // blocks such a line.
        if (movegen::king_shields_line(p)) {
            movegen::add_king_moves<kind>(p, moves);
        }
    } else {
        movegen::add_castling<c>(p, moves, check, true, true);
        movegen::add_king_moves<kind>(p, moves);
    }
    if (check.multiple) {
        return;
    }
    movegen::add_pawn_steps<c, kind>(p, moves, check);
    movegen::add_piece_moves<kind>(p, moves, check);
}

}  // namespace

template <bool only_checks>
void calculate_moves_noncaptures(position const& p, move_info*& moves, check_map const& check) {
    if (p.c == color::white) {
        generate_noncaptures<color::white, only_checks>(p, moves, check);
    } else {
        generate_noncaptures<color::black, only_checks>(p, moves, check);
    }
}

// Both variants are instantiated here to match the extern declarations in the header.
template void calculate_moves_noncaptures<false>(position const&, move_info*&, check_map const&);
template void calculate_moves_noncaptures<true>(position const&, move_info*&, check_map const&);
