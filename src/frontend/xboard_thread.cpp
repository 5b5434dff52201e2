#include "frontend/xboard_thread.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/config.hpp"
#include "core/logger.hpp"
#include "core/util.hpp"
#include "frontend/clock_reserve.hpp"
#include "search/pvlist.hpp"

std::string xboard_move_line(move const& m) { return "move " + move_to_long_algebraic(m); }

namespace {

// The engine's own moves, this one included, up to the next time control when
// one comes every `moves_per_control` moves of each side. `clock` counts the
// plies from 1 and the engine moves on every other one of them.
uint64_t own_moves_to_control(int32_t clock, uint64_t moves_per_control) {
    if (moves_per_control == 0) return no_time_control;
    uint64_t const own_moves_played = static_cast<uint64_t>(std::max<int32_t>(clock, 1) - 1) / 2;
    return moves_per_control - own_moves_played % moves_per_control;
}

}  // namespace

move_time share_time(xboard_state& state) {
    duration const overhead = state.internal_overhead + state.communication_overhead;
    if (!state.fixed_move_time.empty()) {
        duration const fixed = std::max(less_overhead(state.fixed_move_time, overhead), min_move_time);
        return move_time{fixed, fixed};
    }
    if (state.bonus_time > state.time_remaining) state.bonus_time.clear();
    // About the moves left to move 40, never fewer than 20; the count is in
    // plies of both sides and divides unhalved.
    int64_t remaining_moves = std::max<int64_t>(20, (80 - state.clock) / 2);
    if (state.time_control != 0) {
        uint64_t const period = 2 * state.time_control;
        uint64_t const to_control = period - static_cast<uint64_t>(state.clock) % period;
        if (to_control < static_cast<uint64_t>(remaining_moves))
            remaining_moves = static_cast<int64_t>(to_control);
    }
    duration limit = (state.time_remaining - state.bonus_time) / remaining_moves + state.bonus_time;
    if (!state.time_increment.empty() && limit + state.time_increment < state.time_remaining) {
        limit += state.time_increment;
    }
    // Whatever the plan (the last move before a control divides by one ply),
    // neither it nor the extra time up to the deadline reaches into the
    // reserve of the clock; with more of the engine's moves to the control,
    // the deadline leaves the later ones their part of the clock, and the
    // plan stays within the deadline.
    uint64_t const moves_to_control = own_moves_to_control(state.clock, state.time_control);
    duration const deadline = move_deadline(state.time_remaining, moves_to_control, overhead);
    duration const planned = within_reserve(less_overhead(limit, overhead), state.time_remaining, overhead);
    return move_time{std::min(planned, deadline), deadline};
}

move_time time_left(move_time const& planned, duration const& extra_granted, duration const& spent) {
    return move_time{left_after(planned.limit + extra_granted, spent), left_after(planned.deadline, spent)};
}

move_cost cost_of_move(duration const& planned_limit, duration const& since_line, duration const& searched,
                       duration const& given_limit, duration const& extra) {
    move_cost cost;
    if (since_line < planned_limit) cost.bonus = (planned_limit - since_line) / 2;
    duration const allowed = given_limit + extra;
    if (searched > allowed) cost.overrun = searched - allowed;
    return cost;
}

xboard_thread::xboard_thread(xboard_state& s)
    : state(s),
      abort(false),
      best_move(),
      ponder_(false),
      running_(search_kind::none),
      stopped_kind_(search_kind::none),
      budget_(),
      search_began_(),
      given_() {}

xboard_thread::~xboard_thread() { stop(); }

void xboard_thread::start(bool ponder) {
    launch(ponder ? search_kind::unlimited : search_kind::timed, false, move());
}

void xboard_thread::resume(move const& known_best) {
    if (stopped_kind_ != search_kind::none) launch(stopped_kind_, true, known_best);
}

bool xboard_thread::resume_to_move_now() {
    if (stopped_kind_ != search_kind::timed) return false;
    budget_.planned = move_time{min_move_time, min_move_time};
    budget_.start = timestamp();
    budget_.extra_granted = duration();
    launch(search_kind::timed, true, move());
    return true;
}

void xboard_thread::launch(search_kind::type kind, bool same_move, move const& known_best) {
    join();
    tables.build();
    if (kind == search_kind::timed && !same_move) {
        budget_ = move_budget{state.last_go_time, share_time(state), duration()};
    }
    ponder_ = kind == search_kind::unlimited;
    abort = false;
    best_move = known_best;
    running_ = kind;
    do_abort.store(false);
    spawn();
    if (!spawned()) running_ = search_kind::none;
}

move xboard_thread::stop() {
    {
        // Under the lock, so that the thread sees the stop either before it
        // decides to go on (and then does not) or after it cleared the stop
        // flag (and then the flag stays set): no stop is lost in between.
        scoped_lock lock(mtx);
        abort = true;
        do_abort.store(true);
    }
    join();
    stopped_kind_ = running_;
    running_ = search_kind::none;
    move const m = best_move;
    best_move = move();
    return m;
}

bool xboard_thread::search_on_tables(bool timed, calc_result& result) {
    if (!tables.begin_search(conf.thread_count)) {
        scoped_lock lock(mtx);
        if (!abort) running_ = search_kind::none;
        return false;
    }
    // A timed search's time counts from the move's line, so it is taken once the tables are in use.
    move_time const given = timed ? time_for_search() : move_time{duration::infinity(), duration::infinity()};
    result = cmgr_.calc(state.p, given.limit, given.deadline, state.clock, state.seen, state.last_mate, *this);
    tables.end_search();
    return true;
}

void xboard_thread::onRun() {
    calc_result result;
    if (!ponder_) {
        if (!search_on_tables(true, result)) return;
        scoped_lock lock(mtx);
        if (abort) {
            // Should the move be resumed, the extra time stays granted.
            budget_.extra_granted += result.used_extra_time;
            return;
        }
        // The search may have set the flag itself (time, mate); a stop made
        // from here on keeps it set and so ends the pondering search below.
        do_abort.store(false);
        if (!finish_timed_search(result)) {
            running_ = search_kind::none;
            return;
        }
        running_ = search_kind::unlimited;
    }
    // On the tables anew after a timed search: they may have grown meanwhile.
    if (!search_on_tables(false, result)) return;
    scoped_lock lock(mtx);
    // A search that ran to its depth is over; a stopped one may be resumed.
    if (!abort) running_ = search_kind::none;
}

move_time xboard_thread::time_for_search() {
    search_began_ = timestamp();
    given_ = time_left(budget_.planned, budget_.extra_granted, search_began_ - budget_.start);
    return given_;
}

bool xboard_thread::finish_timed_search(calc_result const& result) {
    bool ponder = false;
    if (result.best_move.piece != pieces::none) {
        logger::out() << xboard_move_line(result.best_move);
        state.apply(result.best_move);
        score const base = state.p.c == color::white ? state.p.base_eval : -state.p.base_eval;
        logger::err() << "  ; Current base evaluation: " << base.mg() << " " << base.eg()
                      << " centipawns, forecast " << result.forecast;
        if (result.forecast <= search_values::mate_bound) {
            ponder = conf.ponder;
        } else {
            state.last_mate = result.forecast;
        }
    } else if (result.forecast == search_values::won) {
        logger::out() << "1-0 (White wins)";
    } else if (result.forecast == search_values::lost) {
        logger::out() << "0-1 (Black wins)";
    } else {
        logger::out() << "1/2-1/2 (Draw)";
    }
    charge_clock(result.used_extra_time);
    ponder_ = ponder;
    return ponder;
}

// The move is charged from the moment its line was read, over its whole
// time, paused or not.
void xboard_thread::charge_clock(duration const& used_extra_time) {
    timestamp const now;
    duration const elapsed = now - state.last_go_time;
    logger::err() << "Elapsed: " << elapsed.milliseconds() << " ms";
    move_cost const cost =
        cost_of_move(budget_.planned.limit, elapsed, now - search_began_, given_.limit, used_extra_time);
    state.bonus_time = cost.bonus;
    if (cost.overrun > state.internal_overhead) {
        logger::err() << "Updating internal overhead from " << state.internal_overhead.milliseconds()
                      << " ms to " << cost.overrun.milliseconds() << " ms ";
        state.internal_overhead = cost.overrun;
    }
    state.time_remaining -= elapsed;
}

void xboard_thread::on_new_best_move(position const& p, int depth, int, int evaluation,
                                     unsigned long long nodes, duration const& elapsed, pv_entry const* pv) {
    scoped_lock lock(mtx);
    if (abort) return;
    std::ostringstream line;
    line << std::setw(2) << depth << " " << std::setw(7) << evaluation << " " << std::setw(6)
         << elapsed.milliseconds() / 10 << " " << std::setw(10) << nodes << " " << pv_to_string(pv, p, false);
    if (state.post) {
        logger::out() << line.str();
    } else {
        logger::err() << line.str();
    }
    if (pv != nullptr) best_move = pv->best_move();
    state.pv_move_picker_.update_pv(p, pv);
}
