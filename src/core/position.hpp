#ifndef VALKORINE_CORE_POSITION_HPP
#define VALKORINE_CORE_POSITION_HPP

#include <cstdint>
#include <string>

#include "core/definitions.hpp"
#include "core/score.hpp"

namespace castles {
inline constexpr short kingside = 1;
inline constexpr short queenside = 2;
inline constexpr short has_castled = 4;
}  // namespace castles

// The board with the derived data the engine reads at every node. A plain value: copied per move,
// owns nothing. Invariants: the piece sets of both colours are disjoint, each colour has one king,
// and b[0], b[7], king_pos, material, base_eval and pawn_hash agree with the piece sets.
struct position {
    short castle[2];  // per colour: castles::kingside | castles::queenside | castles::has_castled
    unsigned char can_en_passant;  // the square the last double step crossed, 0 for none
    uint64_t pawn_hash;            // xor of the pawn-structure keys of all pawns
    score material[2];             // per colour, kings excluded
    score base_eval;               // material plus piece-square values, White minus Black
    bitboard bitboards[2];
    int king_pos[2];
    color::type c;  // side to move

    // The initial position.
    position();
    void reset();

    void clear_bitboards();
    // Places the initial position's pieces; b[0] and b[7] stay empty until update_derived.
    void init_bitboards();

    // Recomputes all derived data from the piece sets.
    void update_derived();
    void init_material();
    // Reads material: run after init_material.
    void init_eval();
    void init_pawn_hash();

    void do_null_move() { c = other(); }
    color::type other() const { return opponent(c); }

    uint64_t occupancy() const { return bitboards[color::white].b[0] | bitboards[color::black].b[0]; }
    bool is_occupied_square(uint64_t square) const { return (occupancy() >> square) & 1; }
    uint64_t get_occupancy(uint64_t mask) const { return occupancy() & mask; }

    // Recomputes the derived data on a copy; on the first difference it reports it on standard
    // error and returns false.
    bool verify() const;
};

// Colour c's piece on the square, none when it has none there.
inline pieces::type get_piece_on_square(position const& p, color::type c, uint64_t square) {
    // Reads only the piece sets, so it also serves while a position is being set up.
    uint64_t const bit = 1ULL << square;
    bitboard const& bb = p.bitboards[c];
    for (int t = pieces::pawn; t <= pieces::king; ++t) {
        if (bb.b[t] & bit) return static_cast<pieces::type>(t);
    }
    return pieces::none;
}

// The board as text, ranks 8 down to 1; White's pieces bold when standard input is a terminal.
std::string board_to_string(position const& p);

#endif
