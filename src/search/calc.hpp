#ifndef VALKORINE_SEARCH_CALC_HPP
#define VALKORINE_SEARCH_CALC_HPP

// The search: the manager that runs iterative deepening over a pool of worker threads, and the
// full-width and quiescence searches that the workers run.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "search/context.hpp"
#include "search/pvlist.hpp"
#include "search/seen_positions.hpp"

// The process-wide stop flag. A front end clears it before a search and may set it from any thread
// to stop one; the search sets it itself when its time is up, on a mate, or when it decides not to
// start another depth. It stays set after the search until a front end clears it. Every node polls
// it, so it is a relaxed atomic: a plain load on the machine.
extern std::atomic<bool> do_abort;

// Values in centipawns from the side to move's view. Beyond +-30000 they are mate values: a side
// mated `ply` half-moves from the root scores ply - 31000.
namespace search_values {
inline constexpr short won = 31000;
inline constexpr short lost = -31000;
inline constexpr short mate_bound = 30000;
// `full_eval` when the static evaluation is not known yet.
inline constexpr short unknown_eval = 31000;
// `last_ply_was_capture` when the move into a node captured nothing.
inline constexpr unsigned char no_capture = 64;
// Depth inside the tree counts sixths of a ply; the child of a root move starts at
// 6 * iteration depth + 41, and a node below 47 hands over to the quiescence search.
inline constexpr int one_ply = 6;
inline constexpr int root_depth_offset = 41;
inline constexpr int horizon = 47;

// The tuned margins of the search, by plies remaining ((depth - horizon) / one_ply) where indexed.
inline constexpr short razor_pruning[3] = {220, 250, 290};
inline constexpr short futility_pruning[4] = {110, 130, 170, 210};
// Half the width of the first root move's window around the previous iteration's value.
inline constexpr short aspiration_window = 40;
// What a capture in the quiescence search may gain beyond the captured piece's value.
inline constexpr short delta_margin = 50;
// A null move is tried only while each side has more middle-game material than this.
inline constexpr short null_move_material = 1500;
inline constexpr int null_move_reduction = 4 * one_ply;
inline constexpr int internal_deepening_reduction = 2 * one_ply;
}  // namespace search_values

// The time rules of the manager.
namespace search_time {
// Whether a change of the best move at iteration `depth` after `elapsed` earns extra time: only
// for a move limit of a second or more, beyond depth 4, once a tenth of the limit has passed.
bool earns_extra_time(duration const& move_time_limit, int depth, duration const& elapsed);
// The extra time then granted: a third of the move limit, held so that the working limit does not
// pass the deadline, and never negative.
duration extra_time(duration const& move_time_limit, duration const& time_limit, duration const& deadline);
// Whether the next depth may start: not once three fifths of the working limit have passed, as it
// would take longer than the time left.
bool may_deepen(duration const& elapsed, duration const& time_limit);
}  // namespace search_time

// Receives the progress of a search, on the searching thread with the manager's lock held: an
// implementation must not call back into the calc_manager. `p` is the root position, `evaluation`
// from its side to move's view, `pv` the variation starting with the root move; it is valid only
// during the call.
class new_best_move_callback_base {
public:
    virtual void on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                                  unsigned long long nodes, duration const& elapsed, pv_entry const* pv) = 0;

protected:
    ~new_best_move_callback_base() = default;
};

// Writes each report as a "Best: " line to standard error.
class def_new_best_move_callback final : public new_best_move_callback_base {
public:
    void on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                          unsigned long long nodes, duration const& elapsed, pv_entry const* pv) override;
};

// Ignores every report.
class null_new_best_move_callback final : public new_best_move_callback_base {
public:
    void on_new_best_move(position const&, int, int, int, unsigned long long, duration const&,
                          pv_entry const*) override {}
};

extern def_new_best_move_callback default_new_best_move_callback;
extern null_new_best_move_callback null_new_best_move_cb;

struct calc_result {
    // The value of the best move from the root side to move's view; when the root has no legal
    // move, from White's: 31000 White has mated, -31000 Black has mated, 0 stalemate.
    short forecast = 0;
    // Empty only when the root has no legal move.
    move best_move{};
    // The extra time the search granted itself when its best move changed.
    duration used_extra_time;
};

// One root move with the value it got at the depth that produced its list.
struct move_data {
    short forecast;
    move_info m;
    // The first entry holds the root move, its next_ the line of replies.
    pv_entry* pv;
};

// Inserts before the first element whose forecast is lower: equal forecasts keep arrival order.
void insert_sorted(std::vector<move_data>& sorted, int forecast, move_info const& m, pv_entry* pv);

class calc_manager {
public:
    calc_manager();
    virtual ~calc_manager();
    calc_manager(calc_manager const&) = delete;
    calc_manager& operator=(calc_manager const&) = delete;

    // One iterative-deepening search of `p` up to the configured depth on the configured number of
    // workers. `move_time_limit` is the planned time (duration::infinity() searches until the depth
    // is reached or do_abort is set), `deadline` the most the move may take with extra time;
    // `clock` is the game's move counter (its low 8 bits age the transposition table); `seen` the
    // game's repetition history up to `p`; `last_mate` the previous search's mate value or 0 (a
    // mate ends the search early only when it beats it). The caller has built the transposition
    // table and the pawn-structure cache and cleared do_abort.
    calc_result calc(position& p, duration const& move_time_limit, duration const& deadline, int clock,
                     seen_positions& seen, short last_mate, new_best_move_callback_base& new_best_cb);

private:
    class impl;
    std::unique_ptr<impl> impl_;
};

// The full-width search of one node below the root; fail-soft. `depth` counts sixths of a ply,
// `ply` the distance from the root (the position after the root move has ply 1). `p` is changed
// only for the null move and restored. `pv` receives the node's best move and the line below it.
// `last_was_null` forbids a null move here; `full_eval` is the static evaluation when known, else
// search_values::unknown_eval; `last_ply_was_capture` the target square of the move into this node
// when it captured, else search_values::no_capture.
short step(int depth, int ply, context& ctx, position& p, uint64_t hash, check_map const& check, short alpha,
           short beta, pv_entry* pv, bool last_was_null, short full_eval, unsigned char last_ply_was_capture);

// Captures (and, at its first ply, checks) below the horizon; `depth` counts quiescence plies left,
// quiescence_plies at the horizon. Fail-soft.
short quiescence_search(int ply, int depth, context& ctx, position const& p, uint64_t hash,
                        check_map const& check, short alpha, short beta, short full_eval);

#endif
