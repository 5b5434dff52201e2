/*
 * Tests calc_manager::calc and the helpers around it: how mates are scored, what it does when the
 * root has no legal move or only one, its iteration depths, repeatable runs, and stops from
 * another thread. It also covers insert_sorted, the search_time rules, the default report line and
 * one worker task run on its own. Each search in calc_test gets a seen_positions built from the
 * root's hash alone and a clock of 1. It uses the same duration as both limit and deadline, and
 * every report is recorded in cb so its depths, values and lines can be checked.
 */
#include "search/calc.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/notation.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "search/processing_thread.hpp"
#include "search_fixture.hpp"

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

// The default limit for every search. It is why the no-move cases expect "Current move time limit
// is 60000 ms" on standard error.
duration const one_minute = duration::seconds(60);

class calc_test : public search_fixture {
protected:
    // As a front end searches: the stop flag cleared first.
    calc_result search(position p, duration const& limit = one_minute, short last_mate = 0) {
        do_abort = false;
        seen_positions seen(get_zobrist_hash(p));
        // The limit is passed twice, as the move's limit and its deadline, so a search never gets
        // extra time beyond it.
        return manager.calc(p, limit, limit, 1, seen, last_mate, cb);
    }

    calc_manager manager;
    recording_callback cb;
};

// A forecast is 31000 less the plies to mate for the side that mates, and negative for the side
// that is mated.
struct mate_case {
    char const* fen;
    short forecast;
    char const* first_move;  // empty when several moves mate as fast
};

TEST_F(calc_test, finds_mates_with_the_distance_from_the_root) {
    mate_case const cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 31000 - 1, "a1a8"},  // mated one half-move away
        {"k7/8/2K5/8/8/8/8/7R w - -", 31000 - 3, ""},          // mate in two
        {"7k/R7/8/8/8/p7/8/1R4K1 b - -", 2 - 31000, ""},       // the side to move is mated in two plies
    };
    // For example, a mate in two is three plies, so 31000 - 3, and being mated in two plies is 2 -
    // 31000.
    for (mate_case const& c : cases) {
        SCOPED_TRACE(c.fen);
        cb.reports.clear();
        calc_result const r = search(test_support::from_fen(c.fen));
        EXPECT_EQ(r.forecast, c.forecast);
        EXPECT_EQ(cb.reports.back().evaluation, c.forecast);
        // An empty first_move fails this test on its first character, so positions with several
        // equally fast mates skip the move check.
        if (*c.first_move) {
            EXPECT_EQ(move_to_long_algebraic(r.best_move), c.first_move);
        }
    }
}

TEST_F(calc_test, a_winning_mate_ends_the_search_unless_it_is_no_better_than_the_last) {
    position const p = test_support::from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
    CaptureStderr();
    search(p);
    std::string const err = GetCapturedStderr();
    EXPECT_NE(err.find("Early break due to mate at 2\n"), std::string::npos);
    EXPECT_EQ(cb.reports.back().depth, 2);

    // Given the same mate as last_mate, the mate is no improvement. No early break happens and the
    // search goes on to depth 4.
    CaptureStderr();
    search(p, one_minute, 31000 - 1);
    EXPECT_EQ(GetCapturedStderr().find("Early break"), std::string::npos);
    EXPECT_EQ(cb.reports.back().depth, 4);
}

struct no_move_case {
    char const* fen;
    short forecast;
    char const* out;
    char const* err;
};

TEST_F(calc_test, a_root_without_legal_moves_reports_the_outcome_and_returns_no_move) {
    // Two mates, scored as full losses or wins from the side to move, and two stalemates scored 0.
    // The limit line on standard error always comes before the outcome.
    no_move_case const cases[] = {
        {"7k/8/8/8/8/8/5PPP/r5K1 w - -", -31000, "", "BLACK WINS\n"},
        {"R6k/6pp/8/8/8/8/8/6K1 b - -", 31000, "", "\nWHITE WINS\n"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - -", 0, "\n", "DRAW\n"},
        {"8/8/8/8/8/1k6/2q5/K7 w - -", 0, "", "DRAW\n"},
    };
    for (no_move_case const& c : cases) {
        SCOPED_TRACE(c.fen);
        cb.reports.clear();
        CaptureStdout();
        CaptureStderr();
        calc_result const r = search(test_support::from_fen(c.fen));
        std::string const err = GetCapturedStderr();
        EXPECT_EQ(GetCapturedStdout(), c.out);
        EXPECT_EQ(err, std::string("Current move time limit is 60000 ms\n") + c.err);
        EXPECT_EQ(r.forecast, c.forecast);
        EXPECT_TRUE(r.best_move.empty());
        // No move was valued, so no report is made.
        EXPECT_TRUE(cb.reports.empty());
    }
}

TEST_F(calc_test, a_single_legal_move_is_answered_without_search_unless_pondering) {
    position const p = test_support::from_fen("k7/8/8/8/8/8/1q6/K7 w - -");
    calc_result const r = search(p);
    EXPECT_EQ(move_to_long_algebraic(r.best_move), "a1b2");
    EXPECT_EQ(r.forecast, evaluate_full(p));
    ASSERT_EQ(cb.reports.size(), 1u);
    EXPECT_EQ(cb.reports[0], (recording_callback::report{0, evaluate_full(p), 0, "a1b2 "}));

    cb.reports.clear();
    // An infinite limit is treated as pondering, so the only move is still searched. After Kxb2
    // only the kings remain and the value is 0.
    calc_result const pondered = search(p, duration::infinity());
    EXPECT_EQ(move_to_long_algebraic(pondered.best_move), "a1b2");
    EXPECT_EQ(pondered.forecast, 0);  // bare kings
    EXPECT_EQ(cb.reports.back().depth, 4);
}

TEST_F(calc_test, iterations_start_at_two_or_three_by_the_parity_of_the_depth) {
    position const p;
    for (int16_t depth : {4, 5}) {
        conf.depth = depth;
        cb.reports.clear();
        search(p);
        std::set<int> depths;
        for (auto const& r : cb.reports) depths.insert(r.depth);
        // Depth 0 is the static report made before iterating. The iterations then start at 2 for
        // an even depth and 3 for an odd one, and run up to conf.depth.
        EXPECT_EQ(depths, depth == 4 ? (std::set<int>{0, 2, 3, 4}) : (std::set<int>{0, 3, 4, 5}));
        // The final report repeats the last improvement, with the nodes of the whole search.
        auto const& last = cb.reports[cb.reports.size() - 2];
        EXPECT_EQ(cb.reports.back().depth, last.depth);
        EXPECT_EQ(cb.reports.back().evaluation, last.evaluation);
        EXPECT_EQ(cb.reports.back().pv, last.pv);
        EXPECT_GE(cb.reports.back().nodes, last.nodes);
    }
}

// Records every report and stops the search at the first, the static evaluation before the first
// depth: no root move gets a value.
struct stop_at_first_report final : new_best_move_callback_base {
    recording_callback recorded;

    void on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                          unsigned long long nodes, duration const& elapsed, pv_entry const* pv) override {
        recorded.on_new_best_move(p, depth, selective_depth, evaluation, nodes, elapsed, pv);
        do_abort = true;
    }
};

// With no space in the line, find gives npos and the whole string is returned.
std::string first_move_of(std::string const& pv) { return pv.substr(0, pv.find(' ')); }

TEST_F(calc_test, a_search_stopped_before_any_root_value_reports_the_line_of_the_move_it_plays) {
    struct {
        char const* from;  // the root's hash move, stored before the search; none when empty
        char const* to;
    } const cases[] = {
        {"", ""},      // the others in a random order
        {"a2", "a3"},  // the hash move first
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.from);
        // A fixed seed fixes the random order of the moves that are not hash moves, so the played
        // move differs from the first reported one on every run.
        init_random(3);
        transposition_table.clear_data();
        position root;
        if (*c.from) {
            transposition_table.store(get_zobrist_hash(root), 0, 0, 0, 0, 0,
                                      test_support::make_move(root, c.from, c.to), 1, 0);
        }
        stop_at_first_report stop;
        seen_positions seen(get_zobrist_hash(root));
        calc_result const r = manager.calc(root, one_minute, one_minute, 1, seen, 0, stop);

        auto const& reports = stop.recorded.reports;
        // The first is the stopped static report. The second is the final report, naming the move
        // that is played.
        ASSERT_EQ(reports.size(), 2u);
        std::string const played = move_to_long_algebraic(r.best_move);
        // The order in which the moves go out does not start with the move that is played.
        ASSERT_NE(first_move_of(reports[0].pv), played);
        EXPECT_EQ(reports[1].depth, 0);
        EXPECT_EQ(reports[1].pv, played + " ");
    }
}

TEST_F(calc_test, one_thread_and_one_seed_give_the_same_search) {
    position const p =
        test_support::from_fen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
    std::vector<recording_callback::report> runs[2];
    // Each run starts alike: the same seed, a cleared table and a new manager. So any difference
    // between the two runs would come from the search itself.
    for (auto& run : runs) {
        init_random(7);
        transposition_table.clear_data();
        calc_manager fresh;
        recording_callback rec;
        position root = p;
        seen_positions seen(get_zobrist_hash(root));
        fresh.calc(root, one_minute, one_minute, 1, seen, 0, rec);
        run = rec.reports;
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(runs[0].back().nodes, 0u);
}

TEST_F(calc_test, stop_flag_from_another_thread_ends_the_search_and_its_workers) {
    conf.thread_count = 3;
    // Depth 40 with an infinite limit means only the stopper thread can end the search. The
    // ten-second bound leaves room for a loaded machine.
    conf.depth = 40;
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        do_abort = true;
    });
    auto const start = std::chrono::steady_clock::now();
    calc_result const r = search(position(), duration::infinity());
    auto const took = std::chrono::steady_clock::now() - start;
    stopper.join();

    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(validate_move(position(), r.best_move));
    // The counters were cleared as the search returned: a worker still searching would count on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stats.nodes() + stats.quiescence_nodes(), 0u);
}

TEST_F(calc_test, several_workers_agree_on_a_forced_mate) {
    conf.thread_count = 4;
    conf.depth = 5;
    // With four workers sharing the search, the value must still be a mate in three plies.
    calc_result const r = search(test_support::from_fen("k7/8/2K5/8/8/8/8/7R w - -"));
    EXPECT_EQ(r.forecast, 31000 - 3);
}

TEST(insert_sorted, keeps_higher_values_first_and_equal_values_in_arrival_order) {
    std::vector<move_data> list;
    move_info m{};
    int const values[] = {5, 9, 5, -3, 9};
    for (int i = 0; i < 5; ++i) {
        // sort holds the arrival index, so the result shows the order. Values 5, 9, 5, -3, 9 give
        // (9,1), (9,4), (5,0), (5,2), (-3,3).
        m.sort = i;
        insert_sorted(list, values[i], m, nullptr);
    }
    std::vector<std::pair<int, int>> got;
    for (auto const& d : list) got.emplace_back(d.forecast, d.m.sort);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{9, 1}, {9, 4}, {5, 0}, {5, 2}, {-3, 3}}));
}

TEST(search_time, extra_time_is_a_third_of_the_limit_held_to_the_deadline) {
    struct {
        int limit_ms, working_ms, deadline_ms, extra_ms;
    } const cases[] = {
        {3000, 3000, 10000, 1000},    // room enough
        {10000, 10000, 12000, 2000},  // 3333 held to the deadline
        {10000, 12000, 12000, 0},     // the deadline reached
        {10000, 13000, 12000, 0},     // already past it: nothing is taken back
    };
    // Extra time is the smaller of limit / 3 and deadline less working time, and never negative.
    // For example, 10000 / 3 is 3333 ms, but only 2000 ms remain before the deadline.
    for (auto const& c : cases) {
        EXPECT_EQ(
            search_time::extra_time(duration::milliseconds(c.limit_ms), duration::milliseconds(c.working_ms),
                                    duration::milliseconds(c.deadline_ms)),
            duration::milliseconds(c.extra_ms));
    }
    // With a 10 s limit, 5 and 1 s earn extra time. Dropping to 4 (with 2 s), to 999 ms, or to a
    // 999 ms limit does not.
    EXPECT_TRUE(search_time::earns_extra_time(duration::seconds(10), 5, duration::seconds(1)));
    EXPECT_FALSE(search_time::earns_extra_time(duration::seconds(10), 4, duration::seconds(2)));
    EXPECT_FALSE(search_time::earns_extra_time(duration::seconds(10), 5, duration::milliseconds(999)));
    EXPECT_FALSE(search_time::earns_extra_time(duration::milliseconds(999), 9, duration::seconds(1)));
}

TEST(search_time, no_new_depth_after_three_fifths_of_the_limit) {
    // Exactly three fifths, 6 of 10 s, still allows another depth; 6.5 s does not.
    EXPECT_TRUE(search_time::may_deepen(duration::seconds(6), duration::seconds(10)));
    EXPECT_FALSE(search_time::may_deepen(duration::milliseconds(6500), duration::seconds(10)));
}

TEST(default_callback, writes_one_best_line_to_standard_error) {
    test_support::init_engine_tables();
    position const p;
    pv_entry_pool pool;
    pv_entry* const root = pool.get();
    pv_entry* const reply = pool.get();
    // A two-move line is built, e2e4 and then e7e5, each move made in its own position. The root
    // entry links to the reply.
    pool.append(
        reply,
        test_support::make_move(
            test_support::from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"), "e7", "e5"),
        nullptr);
    pool.append(root, test_support::make_move(p, "e2", "e4"), reply);
    CaptureStderr();
    default_new_best_move_callback.on_new_best_move(p, 2, 3, -17, 403, duration(), root);
    // The fields are depth 2, selective depth 3, value -17 and 403 nodes, then each move written
    // from-to.
    EXPECT_EQ(GetCapturedStderr(), "Best:  2  3     -17        403  e2-e4    e7-e5   \n");
    // Releasing the root gives back the whole chain, reply included.
    pool.release(root);
}

// A worker's task, searched without its thread.
class worker_test : public search_fixture {
protected:
    mutex mtx;
    condition cond;
    // The worker gets the mutex and condition but no thread runs it. The tests set its fields and
    // call processWork directly.
    std::unique_ptr<processing_thread> worker = std::make_unique<processing_thread>(mtx, cond);
    pv_entry_pool pool;
};

TEST_F(worker_test, a_root_move_back_into_the_game_history_is_a_draw_without_search) {
    position const p;
    move const nf3 = test_support::make_move(p, "g1", "f3");
    position after = p;
    apply_move(after, nf3);
    // The position after Nf3 stood four plies before the root's successor.
    seen_positions seen(get_zobrist_hash(after));
    // Three more entries lie between it and the root, so the move Nf3 returns to a position four
    // plies earlier in the game.
    for (uint64_t h : {1, 2, 3}) seen.push_root(h);

    pv_entry* const root = pool.get();
    pv_entry* const reply = pool.get();
    // The reply links to a fresh entry, so the checks below can see the line cut off after the
    // draw.
    pool.append(reply, test_support::make_move(after, "g8", "f6"), pool.get());
    pool.append(root, nf3, reply);
    worker->p_ = p;
    worker->m_.m = nf3;
    worker->max_depth_ = 4;
    // A full window from -31000 to 31000, so the draw value of 0 falls inside it.
    worker->alpha_at_prev_depth_ = -31000;
    worker->alpha_ = -31000;
    worker->beta_ = 31000;
    worker->pv_ = root;
    worker->seen_ = seen;

    // The repetition gives 0 without any search: the reply's line is emptied and no node is
    // counted.
    EXPECT_EQ(worker->processWork(), 0);
    EXPECT_TRUE(root->next()->empty());
    EXPECT_EQ(root->next()->next(), nullptr);
    EXPECT_EQ(stats.nodes() + stats.quiescence_nodes(), 0u);
    pool.release(root);
}

}  // namespace
