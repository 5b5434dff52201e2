#include "search/see.hpp"

#include <cassert>

#include "core/eval_values.hpp"
#include "core/magic.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"

namespace {

int value_of(pieces::type t) { return eval_values::material_values[t].mg(); }

uint64_t straight_sliders(position const& p) {
    return p.bitboards[color::white].b[pieces::rook] | p.bitboards[color::white].b[pieces::queen] |
           p.bitboards[color::black].b[pieces::rook] | p.bitboards[color::black].b[pieces::queen];
}

uint64_t diagonal_sliders(position const& p) {
    return p.bitboards[color::white].b[pieces::bishop] | p.bitboards[color::white].b[pieces::queen] |
           p.bitboards[color::black].b[pieces::bishop] | p.bitboards[color::black].b[pieces::queen];
}

uint64_t both(position const& p, pieces::type t) {
    return p.bitboards[color::white].b[t] | p.bitboards[color::black].b[t];
}

// Every piece of either colour that attacks the target over the occupancy.
uint64_t attackers_of(position const& p, unsigned int target, uint64_t occupancy) {
    return (possible_king_moves[target] & both(p, pieces::king)) |
           (possible_knight_moves[target] & both(p, pieces::knight)) |
           (pawn_control[color::black][target] & p.bitboards[color::white].b[pieces::pawn]) |
           (pawn_control[color::white][target] & p.bitboards[color::black].b[pieces::pawn]) |
           (rook_magic(target, occupancy) & straight_sliders(p)) |
           (bishop_magic(target, occupancy) & diagonal_sliders(p));
}

// The least valuable of the side's attackers: its type, and its square in
// `from` (the lowest square among equals).
pieces::type least_valuable(position const& p, color::type side, uint64_t attackers, uint64_t& from) {
    for (int t = pieces::pawn; t <= pieces::king; ++t) {
        uint64_t const own = attackers & p.bitboards[side].b[t];
        if (own) {
            from = bitscan(own);
            return static_cast<pieces::type>(t);
        }
    }
    assert(!"no attacker left");
    return pieces::none;
}

}  // namespace

int see(position const& p, move const& m) {
    // One gain per capture; there are at most 32 pieces to capture with, and
    // a king's recapture adds one final entry.
    int gain[34];
    unsigned int const target = m.target;
    color::type const mover = p.c;
    color::type const other = p.other();

    uint64_t occupancy = p.occupancy() & ~(1ULL << m.source);
    // Unmasked on purpose: the moving piece is still in the set until the
    // first recapture masks it out.
    uint64_t attackers = attackers_of(p, target, occupancy);

    gain[0] = value_of(m.captured_piece);
    if (!(attackers & p.bitboards[other].b[0])) {
        return gain[0];
    }

    pieces::type on_target = m.piece;
    int last = 0;
    for (int d = 1;; ++d) {
        color::type const side = (d & 1) ? other : mover;
        gain[d] = value_of(on_target) - gain[d - 1];
        if (gain[d] < 0 && gain[d - 1] < 0) {
            // Neither taking nor standing pat can turn the balance any more.
            last = d - 1;
            break;
        }
        uint64_t from = 0;
        pieces::type const recapturer = least_valuable(p, side, attackers, from);
        occupancy &= ~(1ULL << from);
        attackers |= (rook_magic(target, occupancy) & straight_sliders(p)) |
                     (bishop_magic(target, occupancy) & diagonal_sliders(p));
        attackers &= occupancy;
        on_target = recapturer;

        color::type const next = (d & 1) ? mover : other;
        if (!(attackers & p.bitboards[next].b[0])) {
            last = d;
            break;
        }
        if (recapturer == pieces::king) {
            // The king would stand on an attacked square: it may not take.
            gain[d + 1] = value_of(pieces::king);
            last = d + 1;
            break;
        }
    }

    for (int k = last; k > 0; --k) {
        if (-gain[k] < gain[k - 1]) {
            gain[k - 1] = -gain[k];
        }
    }
    return gain[0];
}
