#ifndef VALKORINE_SEARCH_PV_MOVE_PICKER_HPP
#define VALKORINE_SEARCH_PV_MOVE_PICKER_HPP

#include <cstdint>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "search/pvlist.hpp"

// Remembers, from the last principal variation, the opponent's expected reply and the answer
// prepared for it, so that a front end can answer an expected recapture at once without a search.
class pv_move_picker {
public:
    pv_move_picker() : hash_(0), previous_(), next_() {}

    // From a variation of at least three moves that starts in p: the position after its first two
    // moves, its second move (the reply) and its third (the answer). Shorter variations change
    // nothing.
    void update_pv(position p, pv_entry const* pv);

    // The prepared answer when p is the expected position and the expected reply and the answer
    // are a capture and the recapture on the same square; otherwise the empty move.
    move can_use_move_from_pv(position const& p) const;

private:
    uint64_t hash_;
    move previous_;
    move next_;
};

#endif
