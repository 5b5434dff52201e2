#ifndef VALKORINE_SEARCH_SEE_HPP
#define VALKORINE_SEARCH_SEE_HPP

#include "core/definitions.hpp"
#include "core/position.hpp"

// The material outcome, in middle-game centipawns from the mover's view, of
// playing m (a move of the side to move, normally a capture) and letting both
// sides recapture on its target with their least valuable attacker for as
// long as that pays. 0 or more: the exchange loses nothing. Pins, checks,
// promotions and the en-passant pawn's own square are ignored.
int see(position const& p, move const& m);

#endif
