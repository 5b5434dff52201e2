#ifndef VALKORINE_FRONTEND_XBOARD_THREAD_HPP
#define VALKORINE_FRONTEND_XBOARD_THREAD_HPP

// The xboard mode's search: every search runs on a thread of its own so that
// the command loop keeps reading while the engine thinks. A timed search
// plays the engine's move and keeps its clock; an unlimited one (analysis, or
// pondering after the move) runs until it is stopped.

#include <string>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "core/unix.hpp"
#include "frontend/clock_reserve.hpp"
#include "frontend/xboard_state.hpp"
#include "search/calc.hpp"
#include "search/table_builder.hpp"

// The line that plays the engine's move: "move " and the move in coordinate
// notation ("move e2e4", "move e7e8q", castling "move e1g1"), the form that
// every xboard GUI reads; the engine's own padded text is misread by some.
std::string xboard_move_line(move const& m);

// The planned time of one move and the most it may take.
struct move_time {
    duration limit;
    duration deadline;
};

// The share of the clock for the engine's next move, after the overheads,
// short of the clock's reserve (clock_reserve.hpp) unless the time per move is
// fixed, and never below min_move_time. Drops a bonus larger than the clock.
move_time share_time(xboard_state& state);

// What is left of a move's time once `spent` has passed since the line that
// began the move was read, the extra time its searches granted themselves
// included; never below min_move_time. A search gets this when it begins, so
// that a wait for the tables, or a pause by a command, comes out of the move's
// own share: neither gives the move a new share nor counts as an overrun.
move_time time_left(move_time const& planned, duration const& extra_granted, duration const& spent);

// What one move cost and what it teaches.
struct move_cost {
    duration bonus;    // half of what the move left of its planned limit, for the next move
    duration overrun;  // how far its search ran past its own stop; zero when it did not
};

// since_line: the time since the line that began the move was read; searched:
// the time since its last search began, which was given `given_limit` and then
// granted itself `extra`. Only the search's own stop can overrun: the time
// before it began already came out of what it was given.
move_cost cost_of_move(duration const& planned_limit, duration const& since_line, duration const& searched,
                       duration const& given_limit, duration const& extra);

// What a search thread was doing.
namespace search_kind {
enum type {
    none,
    timed,      // thinking on the engine's move
    unlimited,  // analysis, or pondering after the move
};
}

class xboard_thread final : public thread, public new_best_move_callback_base {
public:
    explicit xboard_thread(xboard_state& state);
    ~xboard_thread() override;

    // Starts a new search of the game's position: without limit (and playing
    // nothing) when ponder is true, else timed, with a new share of the clock
    // that counts from the state's last_go_time. Tables not built yet at the
    // configured sizes are built from now on; the search uses what is written
    // of them. No search may be running and the caller may hold mtx.
    void start(bool ponder);

    // Starts again the search that the last stop() ended, of the kind it was
    // (nothing when none was running). A timed one keeps its move's start,
    // limit and deadline and spends what is left of them. known_best, the move
    // the stopped search knew, stands until the new search reports one.
    void resume(move const& known_best);

    // Starts again the timed search that the last stop() ended before it knew
    // a move, to play one at once: it searches for the least time a move gets.
    // False when the stopped search was no timed one.
    bool resume_to_move_now();

    // Ends the running search, if any, and waits for its thread. Returns the
    // first move of the last variation it reported (empty when none). Call
    // without holding mtx.
    move stop();

    // What the search that the last stop() ended was doing when it was
    // stopped; none when no search was running.
    search_kind::type stopped_kind() const { return stopped_kind_; }

    void on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                          unsigned long long nodes, duration const& elapsed, pv_entry const* pv) override;

    // Orders the thread's output and game changes against the command loop.
    mutex mtx;

    // The tables that the searches use: the command loop asks for their
    // sizes, and they are built in the background.
    table_builder tables;

protected:
    void onRun() override;

private:
    // The engine's move that timed searches are playing: when the line that
    // began it was read, its share of the clock, and the extra time that
    // searches paused on it granted themselves.
    struct move_budget {
        timestamp start;
        move_time planned;
        duration extra_granted;
    };

    // same_move: a timed search goes on with the move's budget_; else a
    // timed one begins a new move, with a new share.
    void launch(search_kind::type kind, bool same_move, move const& known_best);
    // The limit and deadline of the timed search about to begin: what is
    // left of the move's budget.
    move_time time_for_search();
    // Writes the move or the result claim and charges the clock; true when
    // the thread goes on to ponder. Called with mtx held.
    bool finish_timed_search(calc_result const& result);
    void charge_clock(duration const& used_extra_time);
    // Runs one search, timed or without limit, on the tables as far as they
    // are written; false, with no search, when there is no table to search
    // with, and the thread has nothing more to do.
    bool search_on_tables(bool timed, calc_result& result);

    calc_manager cmgr_;
    xboard_state& state;
    // Guarded by mtx while a thread runs: once set, the search's reports and
    // result are dropped, and no further search starts on the thread.
    bool abort;
    move best_move;
    bool ponder_;
    search_kind::type running_;
    search_kind::type stopped_kind_;
    move_budget budget_;
    // When the running timed search began, and the time it was given.
    timestamp search_began_;
    move_time given_;
};

#endif
