#ifndef VALKORINE_FRONTEND_UCI_TIME_CALCULATION_HPP
#define VALKORINE_FRONTEND_UCI_TIME_CALCULATION_HPP

// How long the UCI engine may think about one move. The engine hands
// time_limit() to the search as the move's limit and time_remaining() as its
// deadline, both less what passed between the read of "go" and the start of
// the search (time_limit_after, deadline_after). The rules live in
// time_calculation.cpp, one file per edition.

#include "core/time.hpp"
#include "frontend/clock_reserve.hpp"
#include "frontend/uci/interface.hpp"

namespace valkorine::uci {

class time_calculation {
public:
    time_calculation();

    // "go infinite": no limit and no deadline; the bonus is kept.
    void set_infinite_time();
    // A normal "go". is_white: whose clock counts; half_moves: half-moves
    // played since the game's root position.
    void update(position_time const& t, bool is_white, int half_moves);
    // Books one finished search: its wall-clock time counted from the read of
    // its "go", the extra time the search granted itself beyond its limit, and
    // how long of that elapsed time passed before the search started.
    void after_move_update(duration const& elapsed, duration const& used_extra_time,
                           duration const& waited = duration());

    duration time_limit() const { return time_limit_; }
    // The deadline: the most of its own clock that the move may spend.
    duration time_remaining() const { return time_remaining_; }
    duration bonus_time() const { return bonus_time_; }
    duration internal_overhead() const { return internal_overhead_; }

    // What is left of the limit and of the deadline for a search that starts
    // `waited` after its "go" was read: the move's time counts from the read,
    // whatever the engine did first (building its tables).
    duration time_limit_after(duration const& waited) const { return left_after(time_limit_, waited); }
    duration deadline_after(duration const& waited) const { return left_after(time_remaining_, waited); }

private:
    duration time_limit_;
    duration time_remaining_;
    duration bonus_time_;
    duration internal_overhead_;
};

}  // namespace valkorine::uci

#endif
