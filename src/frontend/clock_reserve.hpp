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
// Nor does a move starve the moves after it up to a time control: when N > 1
// of the engine's moves, this one included, are left to the control, the
// deadline leaves the N - 1 later moves at least half of an equal share of
// the clock each, so it is at most clock * (N + 1) / (2N).
//
// A move's time counts from the moment its command was read: whatever the
// engine does before its search starts (waiting for the tables) comes out of
// the move's own share.

#include <cstdint>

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

// The count of moves to the time control when there is none: sudden death,
// with or without an increment.
inline constexpr uint64_t no_time_control = 0;

// The most of `clock` that one move may spend with `moves_to_control` of the
// engine's moves, this one included, left to the time control: at most
// clock * (N + 1) / (2N), rounded down. The whole clock without a control and
// for the last move before it; a clock at or below zero as it is.
duration control_cap(duration const& clock, uint64_t moves_to_control);

// A move's deadline: within the cap of its time control and short of the
// clock's reserve (within_reserve).
duration move_deadline(duration const& clock, uint64_t moves_to_control, duration const& overhead);

// What is left of a share once `spent` has passed since the move's command was
// read, never below min_move_time. An endless share stays endless, and a wall
// clock set back has taken nothing.
duration left_after(duration const& share, duration const& spent);

#endif
