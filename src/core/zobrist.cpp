/*
 * Fills the shared Zobrist key tables and computes a position's hash from scratch.
 * init_zobrist_tables saves the random generator's state, reseeds it with 0 so the keys come out
 * the same in every run, draws them in a fixed order and restores the saved state.
 * get_zobrist_hash XORs the keys of every piece, of both castle values and of the en passant
 * square, then complements the result when Black is to move. update_zobrist_hash applies that same
 * complement on every move.
 */
#include "core/zobrist.hpp"

#include "core/platform.hpp"
#include "core/random.hpp"

zobrist_keys zobrist;

namespace {
bool initialized = false;
}

void init_zobrist_tables() {
    if (initialized) return;
    // Always the same keys, whatever the seed: the opening book stores hashes.
    push_rng_state();
    init_random(0);
    for (int side = 0; side < 2; ++side) {
        for (int square = 0; square < 64; ++square) {
            for (int t = pieces::pawn; t <= pieces::king; ++t) {
                zobrist.pieces[side][t][square] = get_random_unsigned_long_long();
            }
        }
    }
    for (auto& keys : zobrist.castle) {
        for (uint64_t& key : keys) key = get_random_unsigned_long_long();
    }
    // Only ranks 3 and 6 get en passant keys; square 0, used when there is no en passant square,
    // keeps key 0 and changes nothing.
    for (uint64_t& key : zobrist.enpassant) key = 0;
    for (int square = 16; square < 24; ++square) zobrist.enpassant[square] = get_random_unsigned_long_long();
    for (int square = 40; square < 48; ++square) zobrist.enpassant[square] = get_random_unsigned_long_long();
    for (auto& keys : zobrist.pawn_structure) {
        for (uint64_t& key : keys) key = get_random_unsigned_long_long();
    }
    initialized = true;
    pop_rng_state();
}

uint64_t get_zobrist_hash(position const& p) {
    uint64_t hash = 0;
    for (int side = 0; side < 2; ++side) {
        for (int t = pieces::pawn; t <= pieces::king; ++t) {
            for (uint64_t set = p.bitboards[side].b[t]; set;)
                hash ^= zobrist.pieces[side][t][bitscan_unset(set)];
        }
        hash ^= zobrist.castle[side][p.castle[side]];
    }
    hash ^= zobrist.enpassant[p.can_en_passant];
    // Complementing the hash marks Black to move, so no side-to-move key is needed.
    return p.c == color::black ? ~hash : hash;
}
