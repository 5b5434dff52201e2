#include <algorithm>

#include "frontend/clock_reserve.hpp"
#include "frontend/uci/time_calculation.hpp"

namespace valkorine::uci {

// This edition keeps no allowance for its own reaction time: the overhead
// stays zero and is never taken off a limit.
time_calculation::time_calculation() = default;

void time_calculation::set_infinite_time() {
    time_limit_ = duration::infinity();
    time_remaining_ = duration::infinity();
}

void time_calculation::update(position_time const& t, bool is_white, int half_moves) {
    if (!t.movetime().empty()) {
        // A fixed move time is the deadline as well: whatever the clock fields
        // held before says nothing about this move.
        time_limit_ = std::max(t.movetime(), min_move_time);
        time_remaining_ = time_limit_;
        return;
    }
    long long const moves = std::max(20LL, (80 - static_cast<long long>(half_moves)) / 2);
    duration const own_clock = is_white ? t.white_left() : t.black_left();
    duration const increment = is_white ? t.white_increment() : t.black_increment();
    // The bonus counts even when it is more than the clock holds...
    duration plan = (own_clock - bonus_time_) / moves + bonus_time_;
    if (!increment.empty() && plan + increment < own_clock) plan += increment;
    // ... but no plan, and no extra time that a change of mind earns, may run
    // into the reserve of the clock; without an overhead that is a tenth. This
    // edition reads no moves to the control, so to it every clock is sudden
    // death and the deadline is capped by the reserve alone.
    time_limit_ = within_reserve(plan, own_clock, internal_overhead_);
    time_remaining_ = move_deadline(own_clock, no_time_control, internal_overhead_);
}

// The search's extra time and the wait before it play no part here: there is
// no overhead to learn.
void time_calculation::after_move_update(duration const& elapsed, duration const&, duration const&) {
    // A wall clock set back during the search must not make the limit of an
    // infinite search overflow.
    duration const spent = elapsed.negative() ? duration() : elapsed;
    // An unlimited search leaves nothing to carry over: half of "forever" would
    // become the limit of the next clock-based move, as no clock check drops it.
    bool const unlimited = time_limit_ == duration::infinity();
    if (spent < time_limit_ && !unlimited) {
        bonus_time_ = (time_limit_ - spent) / 2;
    } else {
        bonus_time_.clear();
    }
    time_remaining_ -= spent;
}

}  // namespace valkorine::uci
