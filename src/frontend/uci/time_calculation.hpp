#ifndef VALKORINE_FRONTEND_UCI_TIME_CALCULATION_HPP
#define VALKORINE_FRONTEND_UCI_TIME_CALCULATION_HPP

// How long the UCI engine may think about one move. The engine hands
// time_limit() to the search as the move's limit and time_remaining() as its
// deadline. The rules live in time_calculation.cpp, one file per edition.

#include "core/time.hpp"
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
    // Books one finished search: its wall-clock time and the extra time the
    // search granted itself beyond its limit.
    void after_move_update(duration const& elapsed, duration const& used_extra_time);

    duration time_limit() const { return time_limit_; }
    duration time_remaining() const { return time_remaining_; }
    duration bonus_time() const { return bonus_time_; }
    duration internal_overhead() const { return internal_overhead_; }

private:
    duration time_limit_;
    duration time_remaining_;
    duration bonus_time_;
    duration internal_overhead_;
};

}  // namespace valkorine::uci

#endif
