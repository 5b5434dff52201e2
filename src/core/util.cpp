/*
 * Plays moves on a position incrementally and checks moves that did not come from this position's
 * move generator. apply_move updates the bitboards, king squares, castling rights, en passant
 * square, material, base evaluation and pawn hash in one pass, then hands the turn over; the
 * Zobrist hash is left to update_zobrist_hash. do_is_valid_move screens a move's fields against
 * the position without generating moves. It sends king, pawn and other pieces to their own checks
 * and uses the caller's check_map for checks and pins. validate_move takes the slower route: it
 * generates every legal move and compares whole move values.
 */
#include "core/util.hpp"

#include "core/eval_values.hpp"
#include "core/moves.hpp"
#include "core/moves_common.hpp"
#include "core/tables.hpp"
#include "core/zobrist.hpp"

using movegen::bit;

namespace {

// Moves king and rook of a castling; returns the rook's share of the
// mover's evaluation change.
score castle_pieces(bitboard& own, color::type c, unsigned int king_target) {
    // back_rank is the index of the side's a-file corner, 0 for White and 56 for Black; every
    // castling square is that plus a file, e.g. Black kingside moves the rook 63 to 61 and the
    // king 60 to 62.
    unsigned int const back_rank = c == color::white ? 0 : 56;
    // The target's file decides the side: file 6 means kingside, and any other file is taken as
    // queenside.
    bool const king_side = (king_target & 7) == 6;
    unsigned int const king_from = back_rank + 4;
    unsigned int const rook_from = back_rank + (king_side ? 7 : 0);
    unsigned int const rook_to = back_rank + (king_side ? 5 : 3);
    unsigned int const king_to = back_rank + (king_side ? 6 : 2);
    // b[0] is the side's set of all pieces; one XOR with the four squares empties both origins and
    // fills both destinations, since the origins are occupied and the destinations empty before
    // castling.
    own.b[0] ^= bit(king_from) | bit(king_to) | bit(rook_from) | bit(rook_to);
    own.b[pieces::king] ^= bit(king_from) | bit(king_to);
    own.b[pieces::rook] ^= bit(rook_from) | bit(rook_to);
    // Only the rook's change is returned; the caller has already taken off the king's source value
    // and adds the king's target value itself.
    return pst[c][pieces::rook][rook_to] - pst[c][pieces::rook][rook_from];
}

// A rook leaving or taken on its corner ends that side's castling there.
void drop_rook_right(short& castle, color::type c, unsigned int square) {
    // The masks each clear one rights bit: &5 clears the bit of value 2 and &6 the bit of value 1,
    // leaving the other right and the castled value 4 as they were.
    if (square == queenside_rook_origin[c]) {
        castle &= 5;
    } else if (square == kingside_rook_origin[c]) {
        castle &= 6;
    }
}

}  // namespace

void apply_move(position& p, move const& m) {
    color::type const c = p.c;
    color::type const o = p.other();
    bitboard& own = p.bitboards[c];
    unsigned int const source = m.source;
    unsigned int const target = m.target;
    // delta collects the mover's evaluation change from its own view, starting with the moved
    // piece's piece-square value leaving the source.
    score delta = -pst[c][m.piece][source];

    if (m.flags & move_flags::castle) {
        p.king_pos[c] = static_cast<int>(target);
        delta += pst[c][pieces::king][target];
        delta += castle_pieces(own, c, target);
        // Castling clears the en passant square, and has_castled replaces both castling rights at
        // once.
        p.can_en_passant = 0;
        p.castle[c] = castles::has_castled;
    } else {
        own.b[m.piece] ^= bit(source);
        own.b[0] ^= bit(source);

        if (m.captured_piece != pieces::none) {
            bitboard& enemy = p.bitboards[o];
            unsigned int victim = target;
            if (m.flags & move_flags::enpassant) {
                // The en passant victim stands on the source's rank and the target's file: a White
                // pawn on 36 taking to 43 removes the pawn on 32 | 3 = 35.
                victim = (source & 0x38) | (target & 7);
            } else if (m.captured_piece == pieces::rook) {
                // Taking a rook on its corner ends the opponent's castling on that side; an en
                // passant victim is always a pawn, so it skips this.
                drop_rook_right(p.castle[o], o, target);
            }
            enemy.b[m.captured_piece] ^= bit(victim);
            enemy.b[0] ^= bit(victim);
            if (m.captured_piece == pieces::pawn) {
                // b[7] caches the side's pawn attacks, so it is rebuilt whenever that side's pawns
                // change; the victim's key leaves the pawn hash.
                enemy.b[7] = movegen::pawn_attacks(o, enemy.b[pieces::pawn]);
                p.pawn_hash ^= get_pawn_structure_hash(o, static_cast<unsigned char>(victim));
            }
            score const& value = eval_values::material_values[m.captured_piece];
            // Removing an enemy piece gains the mover its material value plus the piece-square
            // value it had for its owner.
            delta += value + pst[o][m.captured_piece][victim];
            p.material[o] -= value;
        }

        if (m.piece == pieces::rook) {
            drop_rook_right(p.castle[c], c, source);
        } else if (m.piece == pieces::king) {
            // Any king move drops both rights and keeps only has_castled, if it was set.
            p.castle[c] &= castles::has_castled;
            p.king_pos[c] = static_cast<int>(target);
        }

        // After a double step the passed-over square becomes the en passant target, e.g. 12 to 28
        // gives 20; every other move resets it to 0.
        p.can_en_passant =
            (m.flags & move_flags::pawn_double_move) ? static_cast<unsigned char>((source + target) / 2) : 0;

        pieces::type const promotion = m.promotion();
        if (promotion != pieces::none) {
            // On promotion the pawn's type set never gets the target bit, so the pawn vanishes and
            // the new piece appears; material grows by the promotion value minus a pawn.
            own.b[promotion] |= bit(target);
            score const gain =
                eval_values::material_values[promotion] - eval_values::material_values[pieces::pawn];
            p.material[c] += gain;
            delta += gain + pst[c][promotion][target];
        } else {
            own.b[m.piece] |= bit(target);
            delta += pst[c][m.piece][target];
        }
        own.b[0] |= bit(target);

        if (m.piece == pieces::pawn) {
            own.b[7] = movegen::pawn_attacks(c, own.b[pieces::pawn]);
            // The source key always leaves the pawn hash; the target key enters only if the pawn
            // is still a pawn there.
            p.pawn_hash ^= get_pawn_structure_hash(c, static_cast<unsigned char>(source));
            if (promotion == pieces::none) {
                p.pawn_hash ^= get_pawn_structure_hash(c, static_cast<unsigned char>(target));
            }
        }
    }

    // base_eval is kept from White's view, so Black's gain is subtracted.
    if (c == color::white) {
        p.base_eval += delta;
    } else {
        p.base_eval -= delta;
    }
    // The side to move changes last, because c and o were read at the start and the steps above
    // depend on them.
    p.c = o;
}

namespace {

// The fields of a move from the table need not belong together: a torn entry can pair one store's
// flags, piece and source with another store's target. So each check below also makes sure that the
// move has a shape its piece can make from its source.

bool castling_valid(position const& p, move const& m, check_map const& check) {
    color::type const c = p.c;
    // The king must start on its home square, 4 for White and 60 for Black, and the target must
    // lie two files to either side.
    unsigned int const home = c == color::white ? 4 : 60;
    unsigned int const source = m.source;
    // Castling is never allowed out of check.
    if (check.check || source != home) {
        return false;
    }
    bool const queen_side = m.target == home - 2;
    if (!queen_side && m.target != home + 2) {
        return false;
    }
    bitboard const& own = p.bitboards[c];
    uint64_t const occupancy = p.occupancy();
    // The king's source square is passed along to detect_check for each square that is tested.
    auto safe = [&](unsigned int square) {
        return !detect_check(p, c, static_cast<unsigned char>(square), static_cast<unsigned char>(source));
    };
    if (queen_side) {
        // Queenside needs the rook on source - 4, three empty squares between, and source - 1 and
        // source - 2 not attacked; source - 3 only has to be empty. The target square itself is
        // tested by the final detect_check in king_move_valid.
        return (p.castle[c] & castles::queenside) && (own.b[pieces::rook] & bit(source - 4)) &&
               !(occupancy & (bit(source - 1) | bit(source - 2) | bit(source - 3))) && safe(source - 1) &&
               safe(source - 2);
    }
    // Kingside needs the rook on source + 3, two empty squares, and source + 1 not attacked; the
    // target is again left to the caller's final test.
    return (p.castle[c] & castles::kingside) && (own.b[pieces::rook] & bit(source + 3)) &&
           !(occupancy & (bit(source + 1) | bit(source + 2))) && safe(source + 1);
}

bool king_move_valid(position const& p, move const& m, check_map const& check) {
    // A king move carries either no flags or exactly the castle flag.
    if (m.flags != 0 && m.flags != move_flags::castle) {
        return false;
    }
    // An ordinary king move must be one king step; the shape of a castling move is checked in
    // castling_valid.
    if (m.flags == 0 && !(possible_king_moves[m.source] & bit(m.target))) {
        return false;
    }
    // The recorded capture must match what stands on the target, and none when the target is
    // empty.
    if (get_piece_on_square(p, p.other(), m.target) != m.captured_piece) {
        return false;
    }
    // The king may not move next to the enemy king.
    if (possible_king_moves[p.king_pos[p.other()]] & bit(m.target)) {
        return false;
    }
    if (m.flags == move_flags::castle && !castling_valid(p, m, check)) {
        return false;
    }
    // Last, the target square must not be attacked.
    return !detect_check(p, p.c, m.target, m.source);
}

bool en_passant_valid(position const& p, move const& m, check_map const& check) {
    // The target must be the current en passant square and a diagonal pawn capture from the
    // source.
    if (m.captured_piece != pieces::pawn || !p.can_en_passant || m.target != p.can_en_passant ||
        !(pawn_control[p.c][m.source] & bit(m.target))) {
        return false;
    }
    unsigned int const victim = (m.source & 0x38) | (m.target & 7);
    // The victim square must hold an enemy pawn and the target must be empty.
    if (!(p.bitboards[p.other()].b[pieces::pawn] & bit(victim)) || (p.occupancy() & bit(m.target))) {
        return false;
    }
    // Pins and checks that the en passant capture could expose are decided by
    // movegen::en_passant_legal.
    return movegen::en_passant_legal(p, check, m.source, m.target, victim);
}

// A pawn promotes exactly when it reaches the last rank, and then to a knight, bishop, rook or queen.
bool promotion_fits(color::type c, move const& m) {
    // The last rank is 7 for White and 0 for Black; the promotion must lie in the range knight to
    // queen there and be none elsewhere.
    bool const last_rank = (m.target >> 3) == (c == color::white ? 7U : 0U);
    pieces::type const promotion = m.promotion();
    return last_rank ? promotion >= pieces::knight && promotion <= pieces::queen : promotion == pieces::none;
}

// One step forward onto an empty square, two from the start rank over an empty one with the
// double-step flag, or a capture one step diagonally forward.
bool pawn_move_valid(position const& p, move const& m, check_map const& check) {
    // Only flags equal to exactly enpassant take this path; an en passant flag mixed with other
    // bits fails as an unknown kind below.
    if (m.flags == move_flags::enpassant) {
        return en_passant_valid(p, m, check);
    }
    color::type const c = p.c;
    // The recorded capture must match the target, the check map must allow source to target, and
    // the promotion must fit the rank.
    if (get_piece_on_square(p, p.other(), m.target) != m.captured_piece ||
        !legal_by_check_map(check, m.source, m.target) || !promotion_fits(c, m)) {
        return false;
    }
    // kind is the flags without the promotion bits, so captures and single steps need kind 0 and a
    // double step needs exactly the double-move flag.
    unsigned char const kind = m.flags & static_cast<unsigned char>(~move_flags::promotion_mask);
    if (m.captured_piece != pieces::none) {
        // A capture must be one diagonal step forward.
        return kind == 0 && (pawn_control[c][m.source] & bit(m.target));
    }
    // forward is +8 for White and -8 for Black, e.g. a White double step 12 to 28 passes square
    // 20.
    int const forward = c == color::white ? 8 : -8;
    int const step = static_cast<int>(m.target) - static_cast<int>(m.source);
    if (kind == move_flags::pawn_double_move) {
        auto const passed = static_cast<unsigned int>(m.source + forward);
        // The passed square must appear in the side's double-move table, which ties the source to
        // the start rank, and it must be empty; the target is already known to be empty.
        return step == 2 * forward && (pawn_double_move[c] & bit(passed)) && !(p.occupancy() & bit(passed));
    }
    return kind == 0 && step == forward;
}

}  // namespace

bool do_is_valid_move(position const& p, move const& m, check_map const& check) {
    color::type const c = p.c;
    // The stated piece must stand on the source, and the target must not hold one of the mover's
    // own pieces.
    if (m.piece == pieces::none || get_piece_on_square(p, c, m.source) != m.piece ||
        (p.bitboards[c].b[0] & bit(m.target))) {
        return false;
    }
    // Kings are tested before the double-check exit because a king move can still answer double
    // check.
    if (m.piece == pieces::king) {
        return king_move_valid(p, m, check);
    }
    // Under check.multiple, every move other than a king move is refused.
    if (check.multiple) {
        return false;
    }
    if (m.piece == pieces::pawn) {
        return pawn_move_valid(p, m, check);
    }
    // Only pawns and kings carry flags.
    if (m.flags != 0 || get_piece_on_square(p, p.other(), m.target) != m.captured_piece ||
        !legal_by_check_map(check, m.source, m.target)) {
        return false;
    }
    // Knights, bishops, rooks and queens: the target must be among the squares the piece attacks
    // with the full board occupancy.
    return (movegen::piece_attacks(m.piece, m.source, p.occupancy()) & bit(m.target)) != 0;
}

bool is_valid_move(position const& p, move const& m, check_map const& check) {
    return do_is_valid_move(p, m, check);
}

bool validate_move(position const& p, move const& m) {
    // Every legal move is generated into a stack array of max_moves entries and then searched
    // linearly.
    check_map const check(p);
    move_info moves[max_moves];
    move_info* end = moves;
    calculate_moves(p, end, check);
    return validate_move(m, moves, end);
}

bool validate_move(move const& m, move_info const* begin, move_info const* end) {
    for (move_info const* it = begin; it != end; ++it) {
        // The whole value is compared, so flags, capture and promotion must all match as well as
        // the squares.
        if (it->m.u == m.u) {
            return true;
        }
    }
    return false;
}
