#ifndef VALKORINE_CORE_ZOBRIST_HPP
#define VALKORINE_CORE_ZOBRIST_HPP

#include <cstdint>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "core/tables.hpp"

// Zobrist keys. Drawn once from a fixed state of the shared random generator, so every hash is the
// same in every run and under every seed: the opening book stores them.

struct zobrist_keys {
    uint64_t pieces[2][7][64];  // [colour][piece type][square]; pieces::none stays 0
    uint64_t castle[2][5];      // [colour][castle value]: rights bits, or 4 once castled
    uint64_t enpassant[64];     // non-zero on ranks 3 and 6 only
    uint64_t pawn_structure[2][64];
};

// Filled by init_zobrist_tables; read-only afterwards.
extern zobrist_keys zobrist;

// Draws the keys; does nothing when they are drawn already. Runs after the generator is seeded
// and leaves its seeded state as it was.
void init_zobrist_tables();

uint64_t get_zobrist_hash(position const& p);

inline uint64_t get_pawn_structure_hash(color::type c, unsigned char square) {
    return zobrist.pawn_structure[c][square];
}

// The hash after m, from the position before m and its hash, without making the move.
inline uint64_t update_zobrist_hash(position const& p, uint64_t hash, move const& m) {
    color::type const us = p.c;
    color::type const them = p.other();
    short castle_us = p.castle[us];
    short castle_them = p.castle[them];
    short const old_us = castle_us;
    short const old_them = castle_them;

    hash = ~hash ^ zobrist.enpassant[p.can_en_passant];

    if (m.flags & move_flags::enpassant) {
        hash ^= zobrist.pieces[them][pieces::pawn][(m.source & 0x38) | (m.target & 7)];
    } else if (m.captured_piece != pieces::none) {
        hash ^= zobrist.pieces[them][m.captured_piece][m.target];
        if (m.captured_piece == pieces::rook) {
            if (m.target == queenside_rook_origin[them] && (castle_them & castles::queenside)) {
                castle_them &= 5;
            } else if (m.target == kingside_rook_origin[them] && (castle_them & castles::kingside)) {
                castle_them &= 6;
            }
        }
    }

    hash ^= zobrist.pieces[us][m.piece][m.source];
    switch (m.piece) {
        case pieces::pawn:
            if (m.flags & move_flags::pawn_double_move) {
                hash ^= zobrist.enpassant[(m.source + m.target) / 2];
            }
            break;
        case pieces::rook:
            if (m.source == queenside_rook_origin[us] && (castle_us & castles::queenside)) {
                castle_us &= 5;
            } else if (m.source == kingside_rook_origin[us] && (castle_us & castles::kingside)) {
                castle_us &= 6;
            }
            break;
        case pieces::king:
            if (m.flags & move_flags::castle) {
                unsigned char const rank = m.source & 0x38;
                bool const kingside = (m.target & 7) == 6;
                unsigned char const rook_from = rank | (kingside ? 7 : 0);
                unsigned char const rook_to = rank | (kingside ? 5 : 3);
                hash ^=
                    zobrist.pieces[us][pieces::rook][rook_from] ^ zobrist.pieces[us][pieces::rook][rook_to];
                castle_us = castles::has_castled;
            } else {
                castle_us &= castles::has_castled;
            }
            break;
        default:
            break;
    }

    pieces::type const promotion = m.promotion();
    hash ^= zobrist.pieces[us][promotion != pieces::none ? promotion : m.piece][m.target];

    hash ^= zobrist.castle[us][old_us] ^ zobrist.castle[us][castle_us];
    hash ^= zobrist.castle[them][old_them] ^ zobrist.castle[them][castle_them];
    return hash;
}

#endif
