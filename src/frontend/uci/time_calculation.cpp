#include "frontend/uci/time_calculation.hpp"

#include <algorithm>

#include "core/logger.hpp"
#include "frontend/clock_reserve.hpp"

namespace valkorine::uci {

namespace {

// Moves left to plan the clock for: 40 at the start, 20 from the fortieth
// half-move on, fewer when the GUI says the time control comes sooner.
long long moves_to_plan(position_time const& t, int half_moves) {
    long long moves = std::max(20LL, (80 - static_cast<long long>(half_moves)) / 2);
    unsigned long long const to_go = t.moves_to_go();
    if (to_go != 0 && to_go < static_cast<unsigned long long>(moves)) moves = static_cast<long long>(to_go);
    return moves;
}

}  // namespace

time_calculation::time_calculation() : internal_overhead_(duration::milliseconds(50)) {}

void time_calculation::set_infinite_time() {
    time_limit_ = duration::infinity();
    time_remaining_ = duration::infinity();
}

void time_calculation::update(position_time const& t, bool is_white, int half_moves) {
    if (!t.movetime().empty()) {
        // A fixed move time is the deadline as well: whatever the clock fields
        // held before (zero, an old clock, infinity after "go infinite") says
        // nothing about this move.
        time_limit_ = std::max(less_overhead(t.movetime(), internal_overhead_), min_move_time);
        time_remaining_ = time_limit_;
        return;
    }
    duration const own_clock = is_white ? t.white_left() : t.black_left();
    duration const increment = is_white ? t.white_increment() : t.black_increment();
    if (bonus_time_ > own_clock) bonus_time_.clear();
    duration plan = (own_clock - bonus_time_) / moves_to_plan(t, half_moves) + bonus_time_;
    if (!increment.empty() && plan + increment < own_clock) plan += increment;
    // The last move before a time control plans the whole clock: neither the
    // plan nor the extra time that a change of mind earns may run into the
    // reserve that the GUI's own delays eat. A move with more moves to the
    // control leaves the later ones their part of the clock: its deadline
    // stops short of that, and its plan never passes its deadline.
    duration const planned = less_overhead(plan, internal_overhead_);
    time_remaining_ = move_deadline(own_clock, t.moves_to_go(), internal_overhead_);
    time_limit_ = std::min(within_reserve(planned, own_clock, internal_overhead_), time_remaining_);
}

void time_calculation::after_move_update(duration const& elapsed, duration const& used_extra_time,
                                         duration const& waited) {
    // A wall clock set back during the search must not make the limit of an
    // infinite search overflow.
    duration const spent = elapsed.negative() ? duration() : elapsed;
    if (spent < time_limit_) {
        bonus_time_ = (time_limit_ - spent) / 2;
    } else {
        bonus_time_.clear();
        // Only a search that answers late tells of the engine's reaction time:
        // a wait for the tables before it started is not an overrun, and the
        // search stopped itself no earlier than the floor of its limit.
        duration const own_stop = (waited.negative() ? duration() : waited) + time_limit_after(waited);
        duration const overrun = spent - own_stop - used_extra_time;
        if (overrun > internal_overhead_) {
            logger::err() << "Updating internal overhead from " << internal_overhead_.milliseconds()
                          << " ms to " << overrun.milliseconds() << " ms ";
            internal_overhead_ = overrun;
        }
    }
    time_remaining_ -= spent;
}

}  // namespace valkorine::uci
