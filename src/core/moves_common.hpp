#ifndef VALKORINE_CORE_MOVES_COMMON_HPP
#define VALKORINE_CORE_MOVES_COMMON_HPP

// Building blocks shared by the three move generators. Everything is inline
// and specialised by colour and by kind of list, so each generator compiles
// to straight-line bitboard code without calls per move.

#include <bit>
#include <cstdint>

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/magic.hpp"
#include "core/platform.hpp"
#include "core/position.hpp"
#include "core/tables.hpp"

namespace movegen {

enum class list_kind { all, captures, quiets, quiet_checks };

inline constexpr uint64_t file_a = 0x0101010101010101ULL;
inline constexpr uint64_t file_h = 0x8080808080808080ULL;
inline constexpr uint64_t rank_1 = 0x00000000000000ffULL;
inline constexpr uint64_t rank_8 = 0xff00000000000000ULL;

inline constexpr uint64_t bit(unsigned int square) { return 1ULL << square; }

template <int delta>
inline constexpr uint64_t shift(uint64_t set) {
    if constexpr (delta > 0) {
        return set << delta;
    } else {
        return set >> -delta;
    }
}

inline constexpr bool has_sort(list_kind kind) { return kind == list_kind::captures; }

inline int capture_key(pieces::type captured, pieces::type mover) {
    return 32 * static_cast<int>(eval_values::material_values[captured].mg()) -
           static_cast<int>(eval_values::material_values[mover].mg());
}

static_assert(std::endian::native == std::endian::little, "moves are packed into their 64-bit word below");

// Writes the whole 64-bit move in one store: the three spare bytes become
// zero, so generated moves always compare equal as 64-bit values.
inline void emit(move_info*& out, unsigned char flags, pieces::type piece, unsigned int source,
                 unsigned int target, pieces::type captured) {
    out->m.u = uint64_t{flags} | uint64_t{piece} << 8 | uint64_t{source} << 16 | uint64_t{target} << 24 |
               uint64_t{captured} << 32;
    ++out;
}

template <list_kind kind>
inline void emit_scored(move_info*& out, unsigned char flags, pieces::type piece, unsigned int source,
                        unsigned int target, pieces::type captured, int key) {
    if constexpr (has_sort(kind)) {
        out->sort = key;
    }
    emit(out, flags, piece, source, target, captured);
}

// The type of the opponent's piece on the square, tested in type order.
inline pieces::type captured_on(bitboard const& enemy, unsigned int square) {
    uint64_t const b = bit(square);
    if (!(enemy.b[0] & b)) {
        return pieces::none;
    }
    for (int type = pieces::pawn; type < pieces::king; ++type) {
        if (enemy.b[type] & b) {
            return static_cast<pieces::type>(type);
        }
    }
    return pieces::king;
}

// The check-map value that a non-king move's target must carry: 0 for any
// target, 0xFF when the piece cannot move at all (no square carries it).
inline unsigned char required_line(check_map const& map, unsigned int source) {
    unsigned char const from = map.board[source];
    if (!map.check) {
        return from;
    }
    return from ? 0xFF : map.check;
}

inline bool target_allowed(check_map const& map, unsigned char required, unsigned int target) {
    return !required || map.board[target] == required;
}

// The squares a piece of the list kind may go to, before legality.
template <list_kind kind>
inline uint64_t target_mask(bitboard const& own, bitboard const& enemy) {
    if constexpr (kind == list_kind::all) {
        return ~own.b[0];
    } else if constexpr (kind == list_kind::captures) {
        return enemy.b[0];
    } else {
        return ~(own.b[0] | enemy.b[0]);
    }
}

template <list_kind kind>
inline void add_piece_targets(move_info*& out, check_map const& map, bitboard const& enemy,
                              pieces::type piece, unsigned int source, uint64_t targets) {
    unsigned char const required = required_line(map, source);
    if (required == 0xFF) {
        return;
    }
    while (targets) {
        auto const target = static_cast<unsigned int>(bitscan_unset(targets));
        if (!target_allowed(map, required, target)) {
            continue;
        }
        if constexpr (kind == list_kind::quiets || kind == list_kind::quiet_checks) {
            emit(out, 0, piece, source, target, pieces::none);
        } else {
            pieces::type const captured = captured_on(enemy, target);
            emit_scored<kind>(out, 0, piece, source, target, captured,
                              has_sort(kind) ? capture_key(captured, piece) : 0);
        }
    }
}

inline uint64_t piece_attacks(pieces::type piece, unsigned int square, uint64_t occupancy) {
    switch (piece) {
        case pieces::queen:
            return rook_magic(square, occupancy) | bishop_magic(square, occupancy);
        case pieces::rook:
            return rook_magic(square, occupancy);
        case pieces::bishop:
            return bishop_magic(square, occupancy);
        default:
            return possible_knight_moves[square];
    }
}

// Whether lifting the piece on `square` opens a line from the enemy king to
// one of the side's own sliders (a discovered check).
inline bool uncovers_line(bitboard const& own, unsigned int enemy_king, uint64_t occupancy,
                          unsigned int square) {
    uint64_t const lifted = occupancy & ~bit(square);
    return ((rook_magic(enemy_king, lifted) & (own.b[pieces::rook] | own.b[pieces::queen])) |
            (bishop_magic(enemy_king, lifted) & (own.b[pieces::bishop] | own.b[pieces::queen]))) != 0;
}

// Queens, rooks, bishops, knights; each piece by ascending square.
template <list_kind kind>
inline void add_piece_moves(position const& p, move_info*& out, check_map const& map) {
    bitboard const& own = p.bitboards[p.c];
    bitboard const& enemy = p.bitboards[1 - p.c];
    uint64_t const occupancy = own.b[0] | enemy.b[0];
    uint64_t const allowed = target_mask<kind>(own, enemy);
    [[maybe_unused]] unsigned int enemy_king = 0;
    if constexpr (kind == list_kind::quiet_checks) {
        enemy_king = static_cast<unsigned int>(p.king_pos[1 - p.c]);
    }
    for (pieces::type piece : {pieces::queen, pieces::rook, pieces::bishop, pieces::knight}) {
        uint64_t sources = own.b[piece];
        while (sources) {
            auto const source = static_cast<unsigned int>(bitscan_unset(sources));
            uint64_t targets = piece_attacks(piece, source, occupancy) & allowed;
            if constexpr (kind == list_kind::quiet_checks) {
                if (!uncovers_line(own, enemy_king, occupancy, source)) {
                    targets &= piece_attacks(piece, enemy_king, occupancy);
                }
            }
            add_piece_targets<kind>(out, map, enemy, piece, source, targets);
        }
    }
}

// King steps: not onto own pieces, not next to the enemy king, and not onto
// an attacked square (the king's own square treated as empty).
template <list_kind kind>
inline void add_king_moves(position const& p, move_info*& out) {
    color::type const c = p.c;
    bitboard const& own = p.bitboards[c];
    bitboard const& enemy = p.bitboards[1 - c];
    auto const king = static_cast<unsigned int>(p.king_pos[c]);
    uint64_t targets =
        possible_king_moves[king] & ~possible_king_moves[p.king_pos[1 - c]] & target_mask<kind>(own, enemy);
    while (targets) {
        auto const target = static_cast<unsigned int>(bitscan_unset(targets));
        if (detect_check(p, c, static_cast<unsigned char>(target), static_cast<unsigned char>(king))) {
            continue;
        }
        if constexpr (kind == list_kind::quiets || kind == list_kind::quiet_checks) {
            emit(out, 0, pieces::king, king, target, pieces::none);
        } else {
            pieces::type const captured = captured_on(enemy, target);
            emit_scored<kind>(out, 0, pieces::king, king, target, captured,
                              has_sort(kind) ? capture_key(captured, pieces::king) : 0);
        }
    }
}

// Whether a quiet king step can give check: the king shields a line from
// the enemy king to one of its own sliders.
inline bool king_shields_line(position const& p) {
    bitboard const& own = p.bitboards[p.c];
    uint64_t const occupancy = own.b[0] | p.bitboards[1 - p.c].b[0];
    return uncovers_line(own, static_cast<unsigned int>(p.king_pos[1 - p.c]), occupancy,
                         static_cast<unsigned int>(p.king_pos[p.c]));
}

// Castling, queen side first. Besides the rights, the king must stand on its
// start square and the rook on its corner: a position set up with rights
// but without that rook must not make a rook out of nothing.
template <color::type c>
inline void add_castling(position const& p, move_info*& out, check_map const& map, bool queen_side_wanted,
                         bool king_side_wanted) {
    constexpr unsigned int home = c == color::white ? 4 : 60;
    if (map.check || static_cast<unsigned int>(p.king_pos[c]) != home) {
        return;
    }
    bitboard const& own = p.bitboards[c];
    uint64_t const occupancy = own.b[0] | p.bitboards[1 - c].b[0];
    uint64_t const enemy_king_zone = possible_king_moves[p.king_pos[1 - c]];
    int const rights = p.castle[c];
    auto safe = [&](unsigned int square) {
        return !detect_check(p, c, static_cast<unsigned char>(square), static_cast<unsigned char>(home));
    };
    if (queen_side_wanted && (rights & 2) && (own.b[pieces::rook] & bit(home - 4)) &&
        !(occupancy & (bit(home - 3) | bit(home - 2) | bit(home - 1))) &&
        !(enemy_king_zone & bit(home - 2)) && safe(home - 1) && safe(home - 2)) {
        emit(out, move_flags::castle, pieces::king, home, home - 2, pieces::none);
    }
    if (king_side_wanted && (rights & 1) && (own.b[pieces::rook] & bit(home + 3)) &&
        !(occupancy & (bit(home + 1) | bit(home + 2))) && !(enemy_king_zone & bit(home + 2)) &&
        safe(home + 1) && safe(home + 2)) {
        emit(out, move_flags::castle, pieces::king, home, home + 2, pieces::none);
    }
}

template <color::type c>
struct pawn_geometry {
    static constexpr int forward = c == color::white ? 8 : -8;
    static constexpr int toward_a = c == color::white ? 7 : -9;
    static constexpr int toward_h = c == color::white ? 9 : -7;
    static constexpr uint64_t last_rank = c == color::white ? rank_8 : rank_1;
};

// One pawn move; a move onto the last rank becomes four promotions, queen,
// rook, bishop, knight.
template <list_kind kind>
inline void emit_pawn(move_info*& out, unsigned char flags, unsigned int source, unsigned int target,
                      pieces::type captured, uint64_t last_rank) {
    int const key = has_sort(kind) ? capture_key(captured, pieces::pawn) : 0;
    if (bit(target) & last_rank) {
        for (int promoted : {pieces::queen, pieces::rook, pieces::bishop, pieces::knight}) {
            emit_scored<kind>(out, static_cast<unsigned char>(promoted << move_flags::promotion_shift),
                              pieces::pawn, source, target, captured, key);
        }
    } else {
        emit_scored<kind>(out, flags, pieces::pawn, source, target, captured, key);
    }
}

template <color::type c, list_kind kind, int delta, bool captures>
inline void add_pawn_set(move_info*& out, check_map const& map, bitboard const& enemy, uint64_t targets,
                         unsigned char flags) {
    while (targets) {
        auto const target = static_cast<unsigned int>(bitscan_unset(targets));
        unsigned int const source = target - delta;
        unsigned char const required = required_line(map, source);
        if (required == 0xFF || !target_allowed(map, required, target)) {
            continue;
        }
        pieces::type const captured = captures ? captured_on(enemy, target) : pieces::none;
        emit_pawn<kind>(out, flags, source, target, captured, pawn_geometry<c>::last_rank);
    }
}

// Pawn steps: double steps, then single steps, each by ascending target.
template <color::type c, list_kind kind>
inline void add_pawn_steps(position const& p, move_info*& out, check_map const& map) {
    using geo = pawn_geometry<c>;
    bitboard const& own = p.bitboards[c];
    bitboard const& enemy = p.bitboards[1 - c];
    uint64_t const occupancy = own.b[0] | enemy.b[0];
    uint64_t const single = shift<geo::forward>(own.b[pieces::pawn]) & ~occupancy;
    uint64_t double_steps = shift<geo::forward>(single & pawn_double_move[c]) & ~occupancy;
    uint64_t single_steps = single;
    if constexpr (kind == list_kind::quiet_checks) {
        // Steps that can check: onto a square attacking the enemy king, off a
        // line from it (discovered check), or promotions.
        auto const enemy_king = static_cast<unsigned int>(p.king_pos[1 - c]);
        uint64_t const lines = rook_magic(enemy_king, occupancy) | bishop_magic(enemy_king, occupancy);
        uint64_t const checking = pawn_control[1 - c][enemy_king] | rank_1 | rank_8;
        single_steps &= checking | shift<geo::forward>(lines);
        double_steps &= checking | shift<2 * geo::forward>(lines);
    }
    add_pawn_set<c, kind, 2 * geo::forward, false>(out, map, enemy, double_steps,
                                                   move_flags::pawn_double_move);
    add_pawn_set<c, kind, geo::forward, false>(out, map, enemy, single_steps, 0);
}

// Pawn captures toward the a-file, then toward the h-file.
template <color::type c, list_kind kind>
inline void add_pawn_captures(position const& p, move_info*& out, check_map const& map) {
    using geo = pawn_geometry<c>;
    bitboard const& enemy = p.bitboards[1 - c];
    uint64_t const pawns = p.bitboards[c].b[pieces::pawn];
    add_pawn_set<c, kind, geo::toward_a, true>(out, map, enemy,
                                               shift<geo::toward_a>(pawns & ~file_a) & enemy.b[0], 0);
    add_pawn_set<c, kind, geo::toward_h, true>(out, map, enemy,
                                               shift<geo::toward_h>(pawns & ~file_h) & enemy.b[0], 0);
}

inline bool on_common_diagonal(unsigned int a, unsigned int b) {
    int const ranks = static_cast<int>(a / 8) - static_cast<int>(b / 8);
    int const files = static_cast<int>(a % 8) - static_cast<int>(b % 8);
    return ranks == files || ranks == -files;
}

// Legality of an en-passant capture from `source` taking the pawn on
// `victim`. Beside the check-map rule (in check the capture may also remove
// the checker itself), two lines are tested that the check map cannot see:
// the king's rank, which both pawns leave at once, and the diagonals through
// the captured pawn, an enemy piece that the map counts as a blocker.
inline bool en_passant_legal(position const& p, check_map const& map, unsigned int source,
                             unsigned int target, unsigned int victim) {
    unsigned char const from = map.board[source];
    if (!map.check) {
        if (from && from != map.board[target]) {
            return false;
        }
    } else if (from || (map.board[target] != map.check && map.check != check_map_code(victim))) {
        return false;
    }
    auto const king = static_cast<unsigned int>(p.king_pos[p.c]);
    bool const shares_rank = king / 8 == source / 8;
    bool const shares_diagonal = on_common_diagonal(king, victim);
    if (!shares_rank && !shares_diagonal) {
        return true;
    }
    bitboard const& enemy = p.bitboards[1 - p.c];
    // Tested on the board after the capture, the landing pawn included.
    uint64_t const after = (p.occupancy() & ~bit(source) & ~bit(victim)) | bit(target);
    uint64_t const rank = 0xffULL << (king & ~7U);
    if (shares_rank && (rook_magic(king, after) & rank & (enemy.b[pieces::rook] | enemy.b[pieces::queen]))) {
        return false;
    }
    return !(shares_diagonal &&
             (bishop_magic(king, after) & (enemy.b[pieces::bishop] | enemy.b[pieces::queen])));
}

// En passant. Only when the pawn that passed the square stands beyond it and
// the square is empty, so a stray en-passant square never removes a pawn
// that is not there.
template <color::type c, list_kind kind>
inline void add_en_passant(position const& p, move_info*& out, check_map const& map) {
    unsigned int const target = p.can_en_passant;
    if (!target) {
        return;
    }
    bitboard const& own = p.bitboards[c];
    bitboard const& enemy = p.bitboards[1 - c];
    unsigned int const victim = target - pawn_geometry<c>::forward;
    if (victim > 63 || !(enemy.b[pieces::pawn] & bit(victim)) || ((own.b[0] | enemy.b[0]) & bit(target))) {
        return;
    }
    uint64_t sources = own.b[pieces::pawn] & pawn_enpassant[c] & pawn_control[1 - c][target];
    while (sources) {
        auto const source = static_cast<unsigned int>(bitscan_unset(sources));
        if (en_passant_legal(p, map, source, target, victim)) {
            emit_scored<kind>(out, move_flags::enpassant, pieces::pawn, source, target, pieces::pawn,
                              31 * static_cast<int>(eval_values::material_values[pieces::pawn].mg()));
        }
    }
}

// The squares that a colour's pawns attack.
inline uint64_t pawn_attacks(color::type c, uint64_t pawns) {
    if (c == color::white) {
        return ((pawns & ~file_a) << 7) | ((pawns & ~file_h) << 9);
    }
    return ((pawns & ~file_a) >> 9) | ((pawns & ~file_h) >> 7);
}

}  // namespace movegen

#endif
