#ifndef VALKORINE_SEARCH_HISTORY_HPP
#define VALKORINE_SEARCH_HISTORY_HPP

#include "core/definitions.hpp"

// The two killer moves of one side at one ply: quiet moves that caused a cut
// in a sibling node, tried early because they often cut again.
struct killer_moves {
    move m1;
    move m2;
};

#endif
