/*
 * Checks how step() and quiescence_search() score positions, what they count and what they leave
 * behind in shared search state. The cases cover mate, stalemate and bare-kings draws, the
 * handover to quiescence at the deepest ply, running out of quiescence plies, a stopped search,
 * the transposition-table entry of a stand-pat cut, a repetition of the history and the history
 * slot that the null move uses. Each test gets a fresh context and a pv entry from that context's
 * pool. run_step seeds the position history with the tested position itself, so a return to it
 * counts as a repetition.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/detect_check.hpp"
#include "core/notation.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "search/calc.hpp"
#include "search_fixture.hpp"

namespace {

using namespace search_values;

// Depth in sixths for a node `plies` full plies above the horizon.
constexpr int plies_deep(int plies) { return horizon + one_ply * plies; }

class step_test : public search_fixture {
protected:
    // A new context for each test keeps history, pv entries and other context state from leaking
    // between tests.
    void SetUp() override {
        search_fixture::SetUp();
        ctx = std::make_unique<context>();
        pv = ctx->pv_pool.get();
    }
    // The pv entry goes back to its pool while the context that owns the pool still exists.
    void TearDown() override {
        ctx->pv_pool.release(pv);
        search_fixture::TearDown();
    }

    // step() on the position with a fresh history rooted at it.
    short run_step(std::string const& fen, int depth, int ply, short alpha = lost, short beta = won) {
        position p = test_support::from_fen(fen);
        uint64_t const hash = get_zobrist_hash(p);
        // The history holds only the root hash, so any repetition the search finds is a return to
        // the tested position.
        ctx->seen = seen_positions(hash);
        return step(depth, ply, *ctx, p, hash, check_map(p), alpha, beta, pv, false, unknown_eval,
                    no_capture);
    }

    short run_quiescence(std::string const& fen, int depth, int ply, short alpha = lost, short beta = won) {
        position const p = test_support::from_fen(fen);
        return quiescence_search(ply, depth, *ctx, p, get_zobrist_hash(p), check_map(p), alpha, beta,
                                 unknown_eval);
    }

    // Quiescence nodes are counted apart from full-width nodes, so a check that no node of any
    // kind was visited needs both counters.
    unsigned long long node_count() const { return stats.nodes() + stats.quiescence_nodes(); }

    std::unique_ptr<context> ctx;
    pv_entry* pv = nullptr;
};

char const* const mated_black = "R6k/6pp/8/8/8/8/8/6K1 b - -";
char const* const stalemated_black = "k7/2Q5/1K6/8/8/8/8/8 b - -";

TEST_F(step_test, mate_and_stalemate_score_from_the_root) {
    // Black is mated by the rook on a8. The score is ply minus 31000, so at ply 5 it is -30995,
    // and a mate nearer the root scores lower still.
    EXPECT_EQ(run_step(mated_black, plies_deep(2), 5), 5 - 31000);
    EXPECT_EQ(run_step(stalemated_black, plies_deep(2), 5), 0);
    // Quiescence finds the same mate at ply 7, giving 7 - 31000 = -30993.
    EXPECT_EQ(run_quiescence(mated_black, quiescence_plies, 7), 7 - 31000);
}

TEST_F(step_test, bare_kings_are_a_draw_before_any_node_is_counted) {
    EXPECT_EQ(run_step("8/8/3k4/8/8/3K4/8/8 w - -", plies_deep(3), 1), 0);
    EXPECT_EQ(run_quiescence("8/8/3k4/8/8/3KB3/8/8 w - -", quiescence_plies, 3), 0);
    // Both draws, king against king and king and bishop against king, are returned before either
    // search counts a node.
    EXPECT_EQ(node_count(), 0u);
}

TEST_F(step_test, the_deepest_ply_hands_over_to_quiescence_whatever_the_depth) {
    // Five full plies of depth remain, yet one ply past max_full_width_ply no full-width node is
    // counted; only quiescence runs.
    run_step("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", plies_deep(5),
             max_full_width_ply + 1);
    EXPECT_EQ(stats.nodes(), 0u);
    EXPECT_GT(stats.quiescence_nodes(), 0u);
}

TEST_F(step_test, quiescence_returns_zero_when_its_plies_run_out) {
    // With no quiescence plies left, 0 comes back even with White a rook up, after one counted
    // node.
    EXPECT_EQ(run_quiescence("4k3/8/8/8/8/8/8/R3K3 w - -", 0, 45), 0);
    EXPECT_EQ(stats.quiescence_nodes(), 1u);
}

TEST_F(step_test, a_stopped_search_returns_lost_at_once) {
    // With do_abort set, both searches return lost at once and count no node.
    do_abort = true;
    EXPECT_EQ(run_step("r3k3/8/8/8/8/8/8/4K3 w - -", plies_deep(3), 1), lost);
    EXPECT_EQ(run_quiescence("r3k3/8/8/8/8/8/8/4K3 w - -", quiescence_plies, 1), lost);
    EXPECT_EQ(node_count(), 0u);
}

TEST_F(step_test, standing_pat_stores_a_lower_bound_by_quiescence_ply) {
    char const* const quiet = "4k3/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -";
    position const p = test_support::from_fen(quiet);
    short const eval = evaluate_full(p);
    for (int depth : {quiescence_plies, quiescence_plies - 1}) {
        SCOPED_TRACE(depth);
        // Clearing the table keeps the first pass's entry from answering the second pass's lookup.
        transposition_table.clear_data();
        // The window lies far below an evaluation with White a whole army up, so standing pat cuts
        // at once and returns the evaluation itself.
        EXPECT_EQ(run_quiescence(quiet, depth, 3, -1001, -1000), eval);
        // At quiescence_plies the entry carries depth 2, and one ply less carries depth 1. The
        // lookup at stored_depth + 1 below finds nothing, which pins the stored depth exactly.
        unsigned short const stored_depth = depth == quiescence_plies ? 2 : 1;
        short value = 0;
        short full_eval = 0;
        move m{};
        EXPECT_EQ(transposition_table.lookup(get_zobrist_hash(p), stored_depth, 3, -1001, -1000, value, m,
                                             full_eval),
                  score_type::lower_bound);
        EXPECT_EQ(value, eval);
        EXPECT_EQ(transposition_table.lookup(get_zobrist_hash(p), stored_depth + 1, 3, -1001, -1000, value, m,
                                             full_eval),
                  score_type::none);
    }
}

TEST_F(step_test, a_move_back_into_the_history_scores_a_draw) {
    // A queen down, Black can only hope to repeat: Kg8 leads back to a position of the history.
    char const* const fen = "7k/8/8/8/8/8/8/3Q2K1 b - -";
    position after = test_support::from_fen(fen);
    apply_move(after, test_support::make_move(after, "h8", "g8"));
    position p = test_support::from_fen(fen);
    uint64_t const hash = get_zobrist_hash(p);
    // The history starts at the position after Kg8.
    ctx->seen = seen_positions(get_zobrist_hash(after));  // four plies before the move at ply 4
    // Every other Black move leaves Black a queen down. Kg8 reaches the history position, scores 0
    // and becomes the best move in the pv.
    short const value =
        step(plies_deep(2), 4, *ctx, p, hash, check_map(p), lost, won, pv, false, unknown_eval, no_capture);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(move_to_long_algebraic(pv->best_move()), "h8g8");
}

TEST_F(step_test, the_null_move_takes_its_history_slot) {
    // With beta far below the evaluation, a null-window node of the initial position cuts by the
    // null move. Its slot (the move at ply 3) held a hash of another line: the repetition tests
    // below the null move must not meet it.
    position p;
    uint64_t const hash = get_zobrist_hash(p);
    ctx->seen = seen_positions(hash);
    // Slot 3 holds a foreign hash before the search.
    ctx->seen.set(0x1234, 3);
    short const value = step(plies_deep(2), 3, *ctx, p, hash, check_map(p), -2001, -2000, pv, false,
                             unknown_eval, no_capture);
    EXPECT_GE(value, -2000);
    // After the search, a repetition test no longer finds the foreign hash in slot 3 but does find
    // the complement of the root hash. The null move at ply 3 wrote that complement there, and the
    // null-move marker is back to 0.
    EXPECT_FALSE(ctx->seen.is_two_fold(0x1234, 3 + 4));
    EXPECT_TRUE(ctx->seen.is_two_fold(~hash, 3 + 4));
    EXPECT_EQ(ctx->seen.null_move_position(), 0u);
}

}  // namespace
