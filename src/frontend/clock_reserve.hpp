#ifndef VALKORINE_FRONTEND_CLOCK_RESERVE_HPP
#define VALKORINE_FRONTEND_CLOCK_RESERVE_HPP

// The one rule that keeps a move from running into the end of its clock, in
// both protocols and every edition. Whatever the plan (the last move before a
// time control divides the clock by one), a move's limit and its deadline
// stop short of a reserve: a tenth of the clock that is left, and never less
// than the engine's overhead allowance. So a move may use at most 90% of the
// clock; what the GUI, its adapter and the operating system add on top then
// still fits into the reserve.

#include "core/time.hpp"

// The most of `clock` one move may spend; zero when nothing can be spent.
duration spendable_time(duration const& clock, duration const& overhead);

#endif
