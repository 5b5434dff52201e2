#include "frontend/uci/time_calculation.hpp"

#include <algorithm>

namespace valkorine::uci {

namespace {

duration const min_time_limit = duration::milliseconds(10);

}  // namespace

// This edition keeps no allowance for its own reaction time: the overhead
// stays zero and is never taken off a limit.
time_calculation::time_calculation() = default;

void time_calculation::set_infinite_time() {
    time_limit_ = duration::infinity();
    time_remaining_ = duration::infinity();
}

void time_calculation::update(position_time const& t, bool is_white, int half_moves) {
    bool const fixed = !t.movetime().empty();
    if (fixed) {
        time_limit_ = t.movetime();
    } else {
        long long const moves = std::max(20LL, (80 - static_cast<long long>(half_moves)) / 2);
        duration const own_clock = is_white ? t.white_left() : t.black_left();
        duration const increment = is_white ? t.white_increment() : t.black_increment();
        time_remaining_ = own_clock;
        // The bonus counts even when it is more than the clock holds.
        time_limit_ = (own_clock - bonus_time_) / moves + bonus_time_;
        if (!increment.empty() && time_limit_ + increment < own_clock) time_limit_ += increment;
    }
    if (time_limit_ < min_time_limit) time_limit_ = min_time_limit;
    // A fixed move time is the deadline as well: whatever the clock fields held
    // before says nothing about this move.
    if (fixed) time_remaining_ = time_limit_;
}

// The search's extra time plays no part here.
void time_calculation::after_move_update(duration const& elapsed, duration const&) {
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
