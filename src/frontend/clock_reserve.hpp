#ifndef VALKORINE_FRONTEND_CLOCK_RESERVE_HPP
#define VALKORINE_FRONTEND_CLOCK_RESERVE_HPP

// The rules of a move's time that both protocols and every edition share.
//
// No move runs into the end of its clock. Whatever the plan (the last move
// before a time control divides the clock by one), a move's limit and its
// deadline stop short of a reserve: a tenth of the clock that is left, and
// never less than the engine's overhead allowance. So a move may use at most
// 90% of the clock; what the GUI, its adapter and the operating system add on
// top then still fits into the reserve.
//
// A move's time counts from the moment its command was read: whatever the
// engine does before its search starts (waiting for the tables) comes out of
// the move's own share.

#include "core/time.hpp"

// Every move gets at least this long, so that a search always finds a move.
inline constexpr duration min_move_time = duration::seconds(1) / 100;

// The share less the overhead allowance; zero when the overhead takes it all.
duration less_overhead(duration const& share, duration const& overhead);

// The most of `clock` one move may spend; zero when nothing can be spent.
duration spendable_time(duration const& clock, duration const& overhead);

// A planned limit or deadline kept short of the clock's reserve, and never
// below min_move_time.
duration within_reserve(duration const& planned, duration const& clock, duration const& overhead);

// What is left of a share once `spent` has passed since the move's command was
// read, never below min_move_time. An endless share stays endless, and a wall
// clock set back has taken nothing.
duration left_after(duration const& share, duration const& spent);

#endif
