/*
 * The engine's search: a quiescence search and a full-width alpha-beta step() that use the
 * transposition table, razoring, a verified null move, internal deepening, extensions, futility
 * pruning and reduced late moves, driven by calc_manager::impl through iterative deepening over a
 * list of root moves. Each root move of an iteration goes to one worker of a pool of
 * processing_thread objects, which all share one mutex and condition with the manager. The first
 * move of the list is searched alone, and the rest then run in parallel with its value as their
 * bound; collect() gathers the values and end_iteration() makes the new order the next iteration's
 * list. The atomic do_abort is the stop signal shared by every node: the manager sets it on time
 * or mate, each node polls it, and values found after it is set are dropped. finish() waits for
 * every worker before the last report, so no worker outlives the call.
 */
#include "search/calc.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/config.hpp"
#include "core/eval_values.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/random.hpp"
#include "core/tables.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "search/hash.hpp"
#include "search/phased_move_generator.hpp"
#include "search/processing_thread.hpp"
#include "search/see.hpp"
#include "search/statistics.hpp"

using namespace search_values;

// Read at every node through aborted() with relaxed ordering; it only signals and publishes no
// data. Once set, nodes return lost or partial values, which the manager discards.
std::atomic<bool> do_abort{false};

// Callbacks that are always available: the default one writes each report to the error log, and
// the null one takes reports and does nothing with them.
def_new_best_move_callback default_new_best_move_callback;
null_new_best_move_callback null_new_best_move_cb;

// Prints depth, selective depth, evaluation and nodes in fixed-width columns, then the variation.
// The elapsed time is ignored.
void def_new_best_move_callback::on_new_best_move(position const& p, int depth, int selective_depth,
                                                  int evaluation, unsigned long long nodes, duration const&,
                                                  pv_entry const* pv) {
    std::ostringstream line;
    line << "Best: " << std::setw(2) << depth << " " << std::setw(2) << selective_depth << " " << std::setw(7)
         << evaluation << " " << std::setw(10) << nodes << " " << pv_to_string(pv, p, false);
    logger::err() << line.str();
}

// Keeps `sorted` in descending forecast order by inserting before the first strictly smaller
// entry, so equal forecasts keep their order of arrival. For example, inserting 30 into 50, 30, 10
// places it after the existing 30 and before 10.
void insert_sorted(std::vector<move_data>& sorted, int forecast, move_info const& m, pv_entry* pv) {
    auto const at = std::find_if(sorted.begin(), sorted.end(),
                                 [forecast](move_data const& d) { return d.forecast < forecast; });
    sorted.insert(at, move_data{static_cast<short>(forecast), m, pv});
}

namespace {

// Relaxed is enough: only the flag itself is read.
bool aborted() { return do_abort.load(std::memory_order_relaxed); }

// Neither side has a pawn and the pieces left cannot force mate: the node is a draw.
bool is_insufficient_material(position const& p) {
    // Any pawn on the board can still promote, so the position is not insufficient.
    if (p.bitboards[color::white].b[pieces::pawn] | p.bitboards[color::black].b[pieces::pawn]) return false;
    // Compares the endgame material of both sides together with one threshold.
    return p.material[color::white].eg() + p.material[color::black].eg() <=
           eval_values::insufficient_material_threshold;
}

// Depth counted in whole plies above the horizon. For example, depth = horizon + 2 * one_ply gives
// 2; integer division drops any fraction of a ply.
int plies_remaining(int depth) { return (depth - horizon) / one_ply; }

bool is_pawn_move_to_outer_ranks(move const& m) {
    // Squares below 16 or above 47 are the two lowest or two highest ranks, with the same bit
    // numbering as the rank masks further down.
    return m.piece == pieces::pawn && (m.target < 16 || m.target > 47);
}

// A pawn move to the outer ranks, or one that leaves the pawn with no opposing pawn ahead of it
// on its own or the adjacent files.
bool is_dangerous_pawn_move(position const& p, move const& m) {
    if (m.piece != pieces::pawn) return false;
    // passed_pawns[side][square] masks the squares ahead of a pawn on that square; if none of them
    // holds an opposing pawn, the moved pawn is passed.
    return is_pawn_move_to_outer_ranks(m) ||
           !(passed_pawns[p.c][m.target] & p.bitboards[p.other()].b[pieces::pawn]);
}

// Razoring is unsafe with a pawn about to promote.
bool has_pawn_on_seventh_rank(position const& p) {
    // Bits 48..55 and 8..15. The side to move's seventh rank is rank_7 for white and rank_2 for
    // black.
    constexpr uint64_t rank_7 = 0x00ff000000000000ULL;
    constexpr uint64_t rank_2 = 0x000000000000ff00ULL;
    return p.bitboards[p.c].b[pieces::pawn] & (p.c == color::white ? rank_7 : rank_2);
}

bool has_null_move_material(position const& p) {
    // Both sides need middle-game material above the limit, which keeps the null move away from
    // the thin positions where passing can be the better choice.
    return p.material[color::white].mg() > null_move_material &&
           p.material[color::black].mg() > null_move_material;
}

short negate(short value) { return static_cast<short>(-value); }

// Remembers a quiet move that caused a cut, newest first.
void update_killers(killer_moves& killers, move const& m) {
    // When m already leads, nothing changes, so the two slots never both end up holding m.
    if (killers.m1 != m) {
        killers.m2 = killers.m1;
        killers.m1 = m;
    }
}

}  // namespace

// depth counts down from quiescence_plies. An aborted node returns lost (dropped by the manager),
// and insufficient material scores 0 before the node is counted.
short quiescence_search(int ply, int depth, context& ctx, position const& p, uint64_t hash,
                        check_map const& check, short alpha, short beta, short full_eval) {
    if (aborted()) return lost;
    if (is_insufficient_material(p)) return 0;
    stats.quiescence_node();
    if (depth == 0) return 0;

    // A window wider than one point marks a node on the principal variation.
    bool const pv_node = alpha + 1 != beta;
    // Checking moves are generated only at the entry ply, where depth still equals
    // quiescence_plies.
    bool const do_checks = depth > quiescence_plies - 1;
    // Nodes that include checks and nodes that don't are stored under different depths, so the two
    // kinds of result stay apart in the table.
    unsigned short const tt_depth = do_checks ? 2 : 1;
    bool const in_check = check.check != 0;

    move tt_move{};
    short tt_value = 0;
    score_type::type const found = transposition_table.lookup(hash, tt_depth, static_cast<unsigned char>(ply),
                                                              alpha, beta, tt_value, tt_move, full_eval);
    // Only nodes off the principal variation take the table's value; principal-variation nodes
    // search on.
    if (found != score_type::none && !pv_node) return tt_value;

    short best_value;
    move generator_hash_move{};
    if (!in_check) {
        // Stand pat: the static evaluation is the value the side to move can have without moving.
        if (full_eval == unknown_eval) full_eval = evaluate_full(p);
        if (full_eval > alpha) {
            // The evaluation alone fails high. It is stored and returned without trying any move.
            if (full_eval >= beta) {
                if (!aborted()) {
                    transposition_table.store(hash, tt_depth, static_cast<unsigned char>(ply), full_eval,
                                              alpha, beta, tt_move, ctx.clock, full_eval);
                }
                return full_eval;
            }
            alpha = full_eval;
        }
        best_value = full_eval;
        // Quiet moves are skipped below unless they give check, so a quiet table move is not
        // handed to the generator.
        if (tt_move.captured_piece != pieces::none) generator_hash_move = tt_move;
    } else {
        best_value = lost;
        generator_hash_move = tt_move;
    }

    short const old_alpha = alpha;
    move best_move{};
    qsearch_move_generator gen(ctx, p, check, pv_node, do_checks);
    gen.hash_move = generator_hash_move;
    while (move_info const* const mi = gen.next()) {
        move const m = mi->m;
        position next = p;
        apply_move(next, m);
        check_map const next_check(next);
        bool const gives_check = next_check.check != 0;
        // The move is applied first because only the resulting position tells whether it gives
        // check. Outside check, quiet moves that give no check are dropped.
        if (!in_check && m.captured_piece == pieces::none && !gives_check) continue;

        // Delta pruning: if winning the captured piece plus a margin cannot lift the evaluation to
        // alpha, the capture is skipped and its bound kept as the best estimate. For example, with
        // full_eval 100, a captured value of 100 and a margin of, say, 50, the bound is 250, and
        // the capture is pruned whenever alpha is 250 or more. Checks, evasions, pawn moves to the
        // outer ranks and principal-variation nodes are never pruned this way.
        if (!pv_node && !in_check && !gives_check && !is_pawn_move_to_outer_ranks(m)) {
            int const bound = eval_values::material_values[m.captured_piece].mg() + full_eval + delta_margin;
            if (bound <= alpha) {
                if (bound > best_value) best_value = static_cast<short>(bound);
                continue;
            }
        }

        // Searched with the window negated and swapped; the child evaluates itself.
        short const value =
            negate(quiescence_search(ply + 1, depth - 1, ctx, next, update_zobrist_hash(p, hash, m),
                                     next_check, negate(beta), negate(alpha), unknown_eval));
        if (value > best_value) {
            best_value = value;
            if (value >= beta) {
                best_move = m;
                break;
            }
            if (value > alpha) {
                alpha = value;
                best_move = m;
            }
        }
    }

    // No evasion beat lost, so the side is mated. Adding ply makes a mate found further from the
    // root score less badly, e.g. lost + 5 against lost + 3.
    if (best_value == lost && in_check) return static_cast<short>(ply + lost);
    // A value from an aborted node is not stored.
    if (aborted()) return best_value;
    transposition_table.store(hash, tt_depth, static_cast<unsigned char>(ply), best_value, old_alpha, beta,
                              best_move.empty() ? tt_move : best_move, ctx.clock, full_eval);
    return best_value;
}

namespace {

// The null move of step(): true when it proves the node fails high, with the value in `value`.
bool null_move_cuts(int depth, int ply, context& ctx, position& p, uint64_t hash, check_map const& check,
                    short alpha, short beta, pv_entry* pv, short full_eval,
                    unsigned char last_ply_was_capture, short& value) {
    // Nothing before this node can repeat through the null move.
    null_move_block const block(ctx.seen, ply);
    // The complemented hash gives the position after the null move a key of its own.
    uint64_t const null_hash = ~hash;
    // The null position takes the history slot of a move at this ply, so the repetition tests
    // below it never read a hash that another line left there.
    ctx.seen.set(null_hash, ply);

    // A scratch variation for the null search; it is returned at once and never enters the
    // reported line.
    pv_entry* const cpv = ctx.pv_pool.get();
    // The second call puts p back, which the verification search below and the caller go on using.
    p.do_null_move();
    check_map const null_check(p);
    // Searched at reduced depth on a null window just at beta, with last_was_null set so the child
    // does not pass again.
    value = negate(step(depth - null_move_reduction, ply + 1, ctx, p, null_hash, null_check, negate(beta),
                        static_cast<short>(-beta + 1), cpv, true, unknown_eval, no_capture));
    p.do_null_move();
    ctx.pv_pool.release(cpv);

    if (value < beta) return false;
    // A mate found behind a null move is not a mate in the real line.
    if (value >= mate_bound) value = beta;
    // Within five plies of the horizon, the null move's result is accepted without verification.
    if (depth <= horizon + 5 * one_ply) return true;

    // Deep enough to fear zugzwang: confirm with a reduced search of the node itself.
    short const verified = step(depth - null_move_reduction, ply, ctx, p, hash, check, alpha, beta, pv, true,
                                full_eval, last_ply_was_capture);
    if (verified >= beta) {
        value = verified;
        return true;
    }
    return false;
}

}  // namespace

short step(int depth, int ply, context& ctx, position& p, uint64_t hash, check_map const& check, short alpha,
           short beta, pv_entry* pv, bool last_was_null, short full_eval,
           unsigned char last_ply_was_capture) {
    // Beyond the full-width ply limit, or below the horizon, the node goes straight into
    // quiescence; this check comes before the abort test.
    if (ply > max_full_width_ply || depth < horizon) {
        return quiescence_search(ply, quiescence_plies, ctx, p, hash, check, alpha, beta, unknown_eval);
    }
    if (aborted()) return lost;
    if (is_insufficient_material(p)) return 0;

    bool const pv_node = alpha + 1 != beta;
    bool const in_check = check.check != 0;
    stats.node(ply);

    move tt_move{};
    short tt_value = 0;
    score_type::type const found =
        transposition_table.lookup(hash, static_cast<unsigned short>(depth), static_cast<unsigned char>(ply),
                                   alpha, beta, tt_value, tt_move, full_eval);
    // An exact hit is returned even at principal-variation nodes, and its move, if legal here,
    // becomes the node's variation.
    if (found == score_type::exact) {
        // The entry may be torn or another position's: its move enters the variation, which is
        // printed and replayed, only when it is legal here.
        if (!tt_move.empty() && is_valid_move(p, tt_move, check)) {
            ctx.pv_pool.set_pv_move(pv, tt_move);
        } else {
            ctx.pv_pool.clear_pv_move(pv);
        }
        return tt_value;
    }
    // A bound from the table ends only nodes off the principal variation.
    if (found != score_type::none && !pv_node) return tt_value;

    // Pruning is tried only on a table miss, at a node off the principal variation that is not in
    // check.
    if (found == score_type::none && !pv_node && !in_check) {
        if (full_eval == unknown_eval) {
            full_eval = evaluate_full(p);
            // A depth-0 entry that holds just the evaluation, so a later lookup of this position
            // can hand it back instead of evaluating again.
            transposition_table.store(hash, 0, static_cast<unsigned char>(ply), 0, 0, 0, tt_move, ctx.clock,
                                      full_eval);
        }

        int const remaining = plies_remaining(depth);
        // Razoring within two plies of the horizon, when the evaluation plus a margin stays below
        // beta, there is no table move, beta is no mate value, and no pawn stands on the seventh
        // rank. For example, with beta 200 and a margin of, say, 300, quiescence runs on the
        // window 499..500, and a value below 500 is returned as a fail low.
        if (remaining <= 2 && full_eval + razor_pruning[remaining] < beta && tt_move.empty() &&
            -mate_bound < beta && beta < mate_bound && !has_pawn_on_seventh_rank(p)) {
            short const new_beta = static_cast<short>(beta - razor_pruning[remaining]);
            short const value = quiescence_search(ply, quiescence_plies, ctx, p, hash, check,
                                                  static_cast<short>(new_beta - 1), new_beta, full_eval);
            if (value < new_beta) return value;
        }

        // The null move is tried only when the evaluation already reaches beta, the last move was
        // no null move, more than one ply remains, and both sides have material.
        if (full_eval >= beta && !last_was_null && depth > horizon + one_ply && has_null_move_material(p)) {
            short value;
            if (null_move_cuts(depth, ply, ctx, p, hash, check, alpha, beta, pv, full_eval,
                               last_ply_was_capture, value)) {
                return value;
            }
        }
    }

    // Without a move to try first, a shallower search of this node finds one.
    if (tt_move.empty() && depth > horizon + 4 * one_ply) {
        step(depth - internal_deepening_reduction, ply, ctx, p, hash, check, alpha, beta, pv, true, full_eval,
             last_ply_was_capture);
        short ignored = 0;
        transposition_table.lookup(hash, static_cast<unsigned short>(depth), static_cast<unsigned char>(ply),
                                   alpha, beta, ignored, tt_move, full_eval);
    }

    int const remaining = plies_remaining(depth);
    short const old_alpha = alpha;
    short best_value = lost;
    move best_move{};
    pv_entry* best_pv = nullptr;
    int processed_moves = 0;

    // The generator gets the killer moves of this side at this ply.
    move_generator gen(ctx, ctx.killers[p.c][ply], p, check);
    gen.hash_move = tt_move;
    while (move_info const* const mi = gen.next()) {
        move const m = mi->m;
        uint64_t const new_hash = update_zobrist_hash(p, hash, m);
        pv_entry* const cpv = ctx.pv_pool.get();
        ++processed_moves;

        short value = 0;
        // A move that repeats a position is scored 0 without being searched, yet still counts as
        // processed.
        if (!ctx.seen.is_two_fold(new_hash, ply)) {
            position new_pos = p;
            apply_move(new_pos, m);
            // The new position is recorded at this ply so the repetition tests below it can see
            // it.
            ctx.seen.set(new_hash, ply);
            check_map const new_check(new_pos);

            int new_depth = depth - one_ply;
            bool extended = false;
            bool const dangerous_pawn = is_dangerous_pawn_move(p, m);
            // A move that gives check loses no depth.
            if (new_check.check) {
                new_depth = depth;
                extended = true;
            }
            // At principal-variation nodes, a pawn push that is dangerous, or a recapture on the
            // square of the previous capture that SEE does not lose, gets one ply more. A move
            // already extended for check gets no second extension.
            if (pv_node && !extended) {
                if (dangerous_pawn || (m.captured_piece != pieces::none && m.target == last_ply_was_capture &&
                                       see(p, m) >= 0)) {
                    new_depth += one_ply;
                    extended = true;
                }
            }
            // The target square passed to the child, so the child can recognise a recapture.
            unsigned char const new_capture = m.captured_piece != pieces::none ? m.target : no_capture;

            auto search = [&](int d, short a, short b, unsigned char capture) -> short {
                return negate(step(d, ply + 1, ctx, new_pos, new_hash, new_check, negate(b), negate(a), cpv,
                                   false, unknown_eval, capture));
            };
            // A null window first; the full window only for a move that beats alpha.
            auto null_window_then_full = [&]() -> short {
                // The null-window probe passes no_capture, so the recapture extension applies only
                // in the full re-search.
                short v = search(new_depth, alpha, static_cast<short>(alpha + 1), no_capture);
                if (v > alpha) v = search(new_depth, alpha, beta, new_capture);
                return v;
            };

            // The first move at a principal-variation node gets the full window.
            if (pv_node && processed_moves == 1) {
                value = search(new_depth, alpha, beta, new_capture);
            } else if (pv_node || extended) {
                value = null_window_then_full();
            } else {
                int const phase = gen.phase();
                // Futility pruning in generator phase 6 within three plies of the horizon, for
                // moves that are not the table move, not dangerous pawn pushes, and not played
                // while in check.
                if (phase == 6 && !in_check && m != tt_move && !dangerous_pawn && remaining <= 3) {
                    int const margin_value = full_eval + futility_pruning[remaining];
                    if (margin_value <= alpha) {
                        // The margin stands as the node's best estimate in case no searched move
                        // beats it.
                        best_value = static_cast<short>(std::max<int>(best_value, margin_value));
                        ctx.pv_pool.release(cpv);
                        continue;
                    }
                }
                // Late move reduction: after the first two moves, in phase 6 or later, more than
                // one ply above the horizon and not in check, the move is searched one ply
                // shallower on a null window. Only a move that beats alpha is searched again at
                // full depth on the full window.
                if (processed_moves > 2 && phase >= 6 && depth > horizon + one_ply && !in_check) {
                    value = search(new_depth - one_ply, alpha, static_cast<short>(alpha + 1), no_capture);
                    if (value > alpha) value = search(new_depth, alpha, beta, new_capture);
                } else {
                    value = null_window_then_full();
                }
            }
        }

        // Only the variation of the best value is kept; a replaced one, or one that did not
        // improve, goes back to the pool.
        if (value > best_value) {
            if (best_pv) ctx.pv_pool.release(best_pv);
            best_value = value;
            best_pv = cpv;
            // A cutoff by a quiet move updates the killers and the generator's history; captures
            // update neither.
            if (value >= beta) {
                best_move = m;
                if (m.captured_piece == pieces::none) {
                    update_killers(ctx.killers[p.c][ply], m);
                    gen.update_history();
                }
                break;
            }
            if (value > alpha) {
                alpha = value;
                best_move = m;
            }
        } else {
            ctx.pv_pool.release(cpv);
        }
    }

    // No move at all means mate when in check and stalemate (0) otherwise. Repeated moves count as
    // moves here.
    if (processed_moves == 0) return in_check ? static_cast<short>(ply + lost) : 0;

    if (aborted()) {
        // The value is dropped by the manager; the line is not worth keeping.
        if (best_pv) ctx.pv_pool.release(best_pv);
        return best_value;
    }
    // For example, with five plies remaining, the margin used is futility_pruning[3].
    if (best_value == lost) {
        // Every move was pruned or lost at once; the table holds margins up to three plies.
        best_value = static_cast<short>(full_eval + futility_pruning[std::min(remaining, 3)]);
    }
    // The node's variation becomes its best move followed by the line of the child that gave the
    // value.
    ctx.pv_pool.append(pv, best_move, best_pv);
    transposition_table.store(hash, static_cast<unsigned short>(depth), static_cast<unsigned char>(ply),
                              best_value, old_alpha, beta, best_move.empty() ? tt_move : best_move, ctx.clock,
                              full_eval);
    return best_value;
}

// The coordinating side of a search: the root list, iterative deepening, dispatch to the pool,
// collection of values, time rules and reports.
class calc_manager::impl {
public:
    // The pool is created at once with conf.thread_count workers; each calc call adjusts it again.
    impl() { update_threads(); }
    ~impl();

    calc_result calc(position& p, duration const& move_time_limit, duration const& deadline, int clock,
                     seen_positions& seen, short last_mate, new_best_move_callback_base& new_best_cb);

private:
    using state = processing_thread::state_type;

    // The search in progress: what one call of calc shares between its steps.
    struct search_state {
        position& p;
        duration move_time_limit;
        duration deadline;
        duration time_limit;  // the working limit, grown by extra time
        int clock;
        seen_positions& seen;
        short last_mate;
        new_best_move_callback_base& cb;
        bool pondering;
        timestamp start;
        calc_result result;
        // The root moves in the order of the last finished iteration, each with the variation its
        // worker writes into.
        std::vector<move_data> old_sorted;
        // The best value of the last finished iteration; each worker receives it, and it is the
        // forecast when a stopped iteration records nothing.
        short alpha_at_prev_depth = lost;
        // The depth of the last new best move reported; the final report repeats it.
        int reported_depth = 0;

        duration elapsed() const { return timestamp() - start; }
    };

    // The per-iteration bookkeeping.
    struct iteration_state {
        int depth;
        std::vector<move_data> new_sorted;
        // The index of the next root move to send out.
        std::size_t cursor = 0;
        // Set by the first value recorded in this iteration; until then only the first move may be
        // sent out.
        bool got_result = false;
        int evaluated = 0;
        // Raised by each better root value, so moves sent out later get a tighter bound. beta
        // stays at won.
        short alpha = lost;
        short beta = won;
    };

    void update_threads();
    void reduce_histories();
    void build_root_list(search_state& s, move_info const* begin, move_info const* end);
    bool run_iteration(search_state& s, int depth);
    void dispatch(search_state& s, iteration_state& it, scoped_lock& lock);
    void wait_for_results(search_state& s, iteration_state& it, scoped_lock& lock);
    bool collect(search_state& s, iteration_state& it);
    void record(search_state& s, iteration_state& it, processing_thread& worker, short value);
    void grant_extra_time(search_state& s, int depth);
    void end_iteration(search_state& s, iteration_state& it);
    void finish(search_state& s);
    // The root list's entry of the move that is played.
    static move_data const& played_line(search_state const& s);
    void release_list(std::vector<move_data>& list);
    unsigned long long node_count() const;

    mutex mtx_;
    condition cond_;
    std::vector<std::unique_ptr<processing_thread>> threads_;
    pv_entry_pool pv_pool_;
};

// Every worker is marked quitting and woken under the lock, and the lock is released before the
// workers are destroyed.
calc_manager::impl::~impl() {
    {
        scoped_lock lock(mtx_);
        for (auto& worker : threads_) {
            worker->state_ = state::quitting;
            worker->waiting_on_work_.signal(lock);
        }
    }
    threads_.clear();
}

// Matches the pool to conf.thread_count. If the system refuses a thread, the pool stays smaller,
// and with no worker at all calc does not iterate.
void calc_manager::impl::update_threads() {
    while (threads_.size() < conf.thread_count) {
        auto worker = std::make_unique<processing_thread>(mtx_, cond_);
        worker->spawn();
        // A worker whose thread the system refused would hold its task forever.
        if (!worker->spawned()) break;
        threads_.push_back(std::move(worker));
    }
    // Shrinks from the back: the last worker is told to quit, then destroyed once the lock is
    // released.
    while (threads_.size() > conf.thread_count) {
        {
            scoped_lock lock(mtx_);
            threads_.back()->state_ = state::quitting;
            threads_.back()->waiting_on_work_.signal(lock);
        }
        threads_.pop_back();
    }
}

// Every call reduces each worker's move history, under the lock the workers share.
void calc_manager::impl::reduce_histories() {
    scoped_lock lock(mtx_);
    for (auto& worker : threads_) worker->ctx().history_.reduce();
}

// Full-width and quiescence nodes counted together.
unsigned long long calc_manager::impl::node_count() const { return stats.nodes() + stats.quiescence_nodes(); }

// Returns every variation in the list to the pool and empties the list.
void calc_manager::impl::release_list(std::vector<move_data>& list) {
    for (move_data& d : list) pv_pool_.release(d.pv);
    list.clear();
}

void calc_manager::impl::build_root_list(search_state& s, move_info const* begin, move_info const* end) {
    move hash_move{};
    short ignored_value = 0;
    short ignored_eval = 0;
    // A depth-0 lookup made only to fetch the table's move for the root.
    transposition_table.lookup(get_zobrist_hash(s.p), 0, 0, 0, 0, ignored_value, hash_move, ignored_eval);

    // The hash move first; the others in a random order, so that equal moves are not always met in
    // generation order. An equal key keeps the earlier move in front.
    std::vector<uint32_t> keys;
    std::size_t placed_hash_move = 0;
    for (move_info const* mi = begin; mi != end; ++mi) {
        pv_entry* const pv = pv_pool_.get();
        // Each root variation starts as the move followed by an empty entry for the line below it.
        pv_pool_.append(pv, mi->m, pv_pool_.get());
        uint64_t const draw = get_random_unsigned_long_long();
        if (!hash_move.empty() && mi->m == hash_move) {
            s.old_sorted.insert(s.old_sorted.begin(), move_data{0, *mi, pv});
            keys.insert(keys.begin(), 0);
            placed_hash_move = 1;
            continue;
        }
        // A random key from 0 to 999999. The list is kept in descending key order after the hash
        // move, and a new move goes behind every key equal to or greater than its own. For
        // example, with keys 500, 200, a new 200 lands third.
        auto const key = static_cast<uint32_t>(draw % 1000000);
        std::size_t at = placed_hash_move;
        while (at < keys.size() && keys[at] >= key) ++at;
        s.old_sorted.insert(s.old_sorted.begin() + static_cast<std::ptrdiff_t>(at), move_data{0, *mi, pv});
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    }
}

calc_result calc_manager::impl::calc(position& p, duration const& move_time_limit, duration const& deadline,
                                     int clock, seen_positions& seen, short last_mate,
                                     new_best_move_callback_base& new_best_cb) {
    // The pool follows the configured thread count at the start of each search.
    update_threads();
    reduce_histories();

    // An infinite limit means pondering: no time checks, no extra time, and no early stop on time
    // or mate.
    bool const pondering = move_time_limit == duration::infinity();
    if (pondering) {
        logger::err() << "Pondering...";
    } else {
        logger::err() << "Current move time limit is " << move_time_limit.milliseconds() << " ms";
    }

    calc_result result;
    check_map const check(p);
    move_info moves[max_moves]{};
    move_info* end = moves;
    calculate_moves(p, end, check);
    sort_moves(moves, end, p);

    // No legal move: the game is over, and the result carries no move.
    if (end == moves) {
        if (check.check && p.c == color::white) {
            logger::err() << "BLACK WINS";
            result.forecast = lost;
        } else if (check.check) {
            logger::err();
            logger::err() << "WHITE WINS";
            result.forecast = won;
        } else {
            if (p.c == color::black) logger::out();
            logger::err() << "DRAW";
        }
        return result;
    }

    search_state s{p,         move_time_limit, deadline,  move_time_limit, clock,         seen,
                   last_mate, new_best_cb,     pondering, timestamp(),     calc_result{}, {}};
    build_root_list(s, moves, end);

    // The clock is restarted after the root list is built, so building the list does not count
    // against the limit.
    s.start = timestamp();
    short const static_eval = evaluate_full(p);
    // Until a value comes in, the static evaluation stands for every root move.
    for (move_data& d : s.old_sorted) d.forecast = static_eval;
    // A first report at depth 0, made before any worker has searched.
    new_best_cb.on_new_best_move(p, 0, 0, static_eval, 0, duration(), s.old_sorted.front().pv);

    // The first generated move, which need not lead the randomly ordered list; played_line handles
    // the difference.
    s.result.best_move = moves[0].m;
    // A timed search with only one legal move returns it at once.
    if (end - moves == 1 && !pondering) {
        s.result.forecast = static_eval;
        release_list(s.old_sorted);
        return s.result;
    }

    // Iterations 2, 4, 6 ... for an even configured depth, 3, 5, 7 ... for an odd one.
    int depth = conf.depth % 2 + 2;
    // The loop ends on abort, on a stopped iteration, or when the pool has no worker.
    while (depth <= conf.depth && !aborted() && !threads_.empty()) {
        if (!run_iteration(s, depth)) break;
        ++depth;
    }
    finish(s);
    return s.result;
}

// The lock is held for the whole iteration and is given up only while waiting on the condition.
// Returning false skips end_iteration, so the list and forecast of the previous iteration stand
// and the values of this one are dropped.
bool calc_manager::impl::run_iteration(search_state& s, int depth) {
    iteration_state it{depth, {}};
    it.new_sorted.reserve(s.old_sorted.size());
    scoped_lock lock(mtx_);
    for (;;) {
        dispatch(s, it, lock);
        // Stopped between passes: values still out are not collected.
        if (aborted()) return false;
        wait_for_results(s, it, lock);
        if (collect(s, it)) break;
    }
    end_iteration(s, it);
    return true;
}

void calc_manager::impl::dispatch(search_state& s, iteration_state& it, scoped_lock& lock) {
    // The best move of the previous iteration goes alone with the open window; the others follow
    // in parallel once its value is known, with that value as their bound.
    while (it.cursor < s.old_sorted.size() && !aborted() && (it.got_result || it.cursor == 0)) {
        auto const idle = std::find_if(threads_.begin(), threads_.end(),
                                       [](auto const& w) { return w->state_ == state::idle; });
        if (idle == threads_.end()) break;
        processing_thread& worker = **idle;
        move_data const& d = s.old_sorted[it.cursor];
        // The worker gets its own copy of the position and the repetition history, the current
        // window, and the root move's variation to write into.
        worker.p_ = s.p;
        worker.m_ = d.m;
        worker.max_depth_ = static_cast<short>(it.depth);
        worker.alpha_at_prev_depth_ = s.alpha_at_prev_depth;
        worker.alpha_ = it.alpha;
        worker.beta_ = it.beta;
        worker.clock_ = s.clock;
        worker.pv_ = d.pv;
        worker.seen_ = s.seen;
        worker.state_ = state::busy;
        worker.waiting_on_work_.signal(lock);
        // The first move goes out alone.
        if (it.cursor++ == 0) break;
    }
}

void calc_manager::impl::wait_for_results(search_state& s, iteration_state& it, scoped_lock& lock) {
    // Pondering waits with no timeout: only a worker's signal wakes the manager.
    if (s.pondering) {
        cond_.wait(lock);
        return;
    }
    duration const elapsed = s.elapsed();
    if (elapsed < s.time_limit) {
        // Waits at most for what remains of the working limit. For example, with a 1000 ms limit
        // and 400 ms elapsed, it waits up to 600 ms.
        cond_.wait(lock, static_cast<unsigned long long>((s.time_limit - elapsed).milliseconds()));
    }
    if (!aborted() && s.elapsed() > s.time_limit) {
        logger::err() << "Triggering search abort due to time limit at depth " << it.depth;
        do_abort.store(true, std::memory_order_relaxed);
    }
}

// Finished workers are set idle, and their values recorded unless the search was aborted. The
// iteration is complete when every worker is idle and either every move has gone out or the search
// was aborted.
bool calc_manager::impl::collect(search_state& s, iteration_state& it) {
    bool all_idle = true;
    for (auto& worker : threads_) {
        if (worker->state_ == state::pending_results) {
            worker->state_ = state::idle;
            if (!aborted()) record(s, it, *worker, worker->result());
        }
        if (worker->state_ != state::idle) all_idle = false;
    }
    return all_idle && (it.cursor == s.old_sorted.size() || aborted());
}

void calc_manager::impl::record(search_state& s, iteration_state& it, processing_thread& worker,
                                short value) {
    ++it.evaluated;
    move_info const& m = worker.m_;
    pv_entry* const pv = worker.pv_;
    // The worker's line is lengthened from the table up to the iteration's depth before it is
    // kept.
    extend_pv_from_tt(pv, s.p, it.depth);
    insert_sorted(it.new_sorted, value, m, pv);
    if (pv->best_move() != m.m) logger::err() << "FAIL: Wrong PV move";

    // A value above alpha is a new best. A change of move may earn extra time, and the raised
    // alpha becomes the bound for moves sent out later.
    if (value > it.alpha) {
        if (m.m != s.result.best_move) {
            grant_extra_time(s, it.depth);
            s.result.best_move = m.m;
        }
        s.cb.on_new_best_move(s.p, it.depth, stats.highest_depth(), value, node_count(), s.elapsed(), pv);
        it.alpha = value;
        s.reported_depth = it.depth;
    }
    it.got_result = true;
}

// For example, with a 2 s limit, a new best move at depth 6 after 300 ms earns extra time; one
// found after 150 ms, or at depth 4, does not.
bool search_time::earns_extra_time(duration const& move_time_limit, int depth, duration const& elapsed) {
    return move_time_limit >= duration::seconds(1) && depth > 4 && elapsed >= move_time_limit / 10;
}

duration search_time::extra_time(duration const& move_time_limit, duration const& time_limit,
                                 duration const& deadline) {
    // A third of the move's limit, cut back so the working limit does not pass the deadline. For
    // example, with limit 3000, working limit 4000 and deadline 4500, the extra is 500 rather than
    // 1000.
    duration extra = move_time_limit / 3;
    if (time_limit + extra > deadline) extra = deadline - time_limit;
    // The working limit may already lie beyond the deadline: no time is taken back.
    return extra.negative() ? duration() : extra;
}

// A new iteration starts only while at most three fifths of the working limit is spent. For
// example, with 1000 ms, 600 ms passes and 601 ms does not.
bool search_time::may_deepen(duration const& elapsed, duration const& time_limit) {
    return elapsed <= time_limit * 3 / 5;
}

void calc_manager::impl::grant_extra_time(search_state& s, int depth) {
    if (s.pondering || !search_time::earns_extra_time(s.move_time_limit, depth, s.elapsed())) return;
    duration const extra = search_time::extra_time(s.move_time_limit, s.time_limit, s.deadline);
    // The total extra time granted goes back with the result.
    s.result.used_extra_time += extra;
    logger::err() << "PV changed, adding " << extra.milliseconds() << " ms extra search time.";
    s.time_limit += extra;
}

void calc_manager::impl::end_iteration(search_state& s, iteration_state& it) {
    if (aborted()) {
        logger::err() << "Aborted with " << it.evaluated << " of " << s.old_sorted.size()
                      << " moves evaluated at current depth";
    } else if (it.alpha >= -mate_bound && it.alpha <= mate_bound) {
        duration const elapsed = s.elapsed();
        if (!s.pondering && !search_time::may_deepen(elapsed, s.time_limit)) {
            logger::err() << "Not increasing depth due to time limit. Elapsed: " << elapsed.milliseconds()
                          << " ms";
            do_abort.store(true, std::memory_order_relaxed);
        }
    } else if (it.depth < conf.depth && it.alpha > s.last_mate && !s.pondering) {
        logger::err() << "Early break due to mate at " << it.depth;
        do_abort.store(true, std::memory_order_relaxed);
    }

    // Nothing recorded before the stop: the previous list and its forecast stand.
    if (it.new_sorted.empty()) {
        s.result.forecast = s.alpha_at_prev_depth;
        return;
    }
    if (!aborted() && s.old_sorted.size() != it.new_sorted.size()) {
        logger::err() << "FAIL: A move gone missing! " << s.old_sorted.size() << " " << it.new_sorted.size();
    }
    if (!s.old_sorted.empty()) {
        move const old_best = s.old_sorted.front().m.m;
        bool const evaluated = std::any_of(it.new_sorted.begin(), it.new_sorted.end(),
                                           [&](move_data const& d) { return d.m.m == old_best; });
        if (!evaluated) logger::err() << "FAIL: Old best move not evaluated?";
    }
    // A stopped iteration leaves a partial list; the variations of the moves it did not reach go
    // back to the pool (every worker is idle here).
    for (move_data& d : s.old_sorted) {
        // Entries are matched by variation pointer, since recorded entries reuse the root moves'
        // variations.
        bool const kept = std::any_of(it.new_sorted.begin(), it.new_sorted.end(),
                                      [&](move_data const& n) { return n.pv == d.pv; });
        if (!kept) pv_pool_.release(d.pv);
    }
    // The new order, best first, is the order of the next iteration's dispatch.
    s.old_sorted = std::move(it.new_sorted);
    s.alpha_at_prev_depth = it.alpha;
    s.result.forecast = it.alpha;
}

move_data const& calc_manager::impl::played_line(search_state const& s) {
    // Once a value has come in, the move played leads the list. Before that the list stands in
    // the order in which the moves go out, while the move played is the first one generated: a
    // front end would show one move and play another.
    auto const played = std::find_if(s.old_sorted.begin(), s.old_sorted.end(),
                                     [&](move_data const& d) { return d.m.m == s.result.best_move; });
    // Every value that comes in beats -31000 and so makes its move the one played; should that
    // ever fail, the list's head is still a line the search knows.
    return played != s.old_sorted.end() ? *played : s.old_sorted.front();
}

// Workers that finished are set idle with their values dropped, and busy ones are moved to waiting
// and woken. The manager then waits until none is busy or waiting.
void calc_manager::impl::finish(search_state& s) {
    scoped_lock lock(mtx_);
    for (auto& worker : threads_) {
        if (worker->state_ == state::pending_results) {
            worker->state_ = state::idle;
        } else if (worker->state_ == state::busy) {
            worker->state_ = state::waiting;
            worker->waiting_on_work_.signal(lock);
        }
    }
    // A late worker would still edit a reported variation, race the next search for its history
    // and search on at full depth; do_abort is set whenever one is busy, so they come back at once.
    auto const active = [this] {
        return std::any_of(threads_.begin(), threads_.end(), [](auto const& w) {
            return w->state_ == state::busy || w->state_ == state::waiting;
        });
    };
    while (active()) cond_.wait(lock);

    duration const elapsed = s.elapsed();
    // The final report shows the line that is played, at the depth of the last new best, with the
    // total node count.
    move_data const& best = played_line(s);
    s.cb.on_new_best_move(s.p, s.reported_depth, stats.highest_depth(), best.forecast, node_count(), elapsed,
                          best.pv);
    stats.print(elapsed);
    stats.accumulate(elapsed);
    stats.reset(false);
    // Every root variation goes back to the pool, so none survives into the next search.
    release_list(s.old_sorted);
}

// The impl, and with it the worker pool, lives as long as the manager and serves every calc call.
calc_manager::calc_manager() : impl_(std::make_unique<impl>()) {}

calc_manager::~calc_manager() = default;

calc_result calc_manager::calc(position& p, duration const& move_time_limit, duration const& deadline,
                               int clock, seen_positions& seen, short last_mate,
                               new_best_move_callback_base& new_best_cb) {
    return impl_->calc(p, move_time_limit, deadline, clock, seen, last_mate, new_best_cb);
}
