#include "core/zobrist.hpp"

#include "core/platform.hpp"

zobrist_keys zobrist;

void init_zobrist_tables() {}

uint64_t get_zobrist_hash(position const& p) {
    uint64_t hash = 0;
    for (int side = 0; side < 2; ++side) {
        for (int t = pieces::pawn; t <= pieces::king; ++t) {
            for (uint64_t set = p.bitboards[side].b[t]; set;) hash ^= zobrist.pieces[side][t][bitscan_unset(set)];
        }
        hash ^= zobrist.castle[side][p.castle[side]];
    }
    hash ^= zobrist.enpassant[p.can_en_passant];
    return p.c == color::black ? ~hash : hash;
}
