#ifndef VALKORINE_SEARCH_HISTORY_HPP
#define VALKORINE_SEARCH_HISTORY_HPP

#include <cstdint>

#include "core/definitions.hpp"

// The two killer moves of one side at one ply: quiet moves that caused a cut
// in a sibling node, tried early because they often cut again.
struct killer_moves {
    move m1;
    move m2;
};

// How often quiet moves, by colour, piece type and target square, caused a
// cut when they were tried: the key that orders quiet moves. Counters start
// at 1 and halving keeps them there, so no quotient ever divides by zero.
class history {
public:
    history() { clear(); }

    // Every counter back to 1.
    void clear();

    // Halves every counter (x / 2 + 1), so that recent searches weigh more.
    void reduce();

    // The cut rate cut / all in fixed point, 1 << 24 for "always cut". Never
    // above 1 << 24, since every cut is also counted among the tries.
    uint64_t get_value(move const& m, color::type c) const {
        return (cut_[c][m.piece][m.target] << 24) / all_[c][m.piece][m.target];
    }

    // A cut by the last move of [begin, end), after the moves before it were
    // tried in vain: every move counts as tried, the last one also as cut.
    void record_cut(move_info const* begin, move_info const* end, color::type c);

private:
    uint64_t cut_[2][7][64];
    uint64_t all_[2][7][64];
};

#endif
