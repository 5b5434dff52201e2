// The rules of the full-width search, of the quiescence search and of the worker's aspiration
// window, each shown at a node where it decides the value or which moves are searched, beside the
// same node with the rule's condition just unmet. What a node did is read from the transposition
// table, where every position searched leaves an entry with its depth, and from the node counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/moves.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "search/calc.hpp"
#include "search/processing_thread.hpp"
#include "search_fixture.hpp"

namespace {

using namespace search_values;

// The ply of every node searched here: deep enough for a parent, far from the deepest ply.
constexpr int node_ply = 3;

// Depth in sixths for a node `plies` full plies above the horizon.
constexpr int plies_deep(int plies) { return horizon + one_ply * plies; }

// The entry that a child handed to the quiescence search leaves: the depth of its first ply.
constexpr int quiescence_entry = 2;

// Depth of the position's table entry; -1 when it has none. The inverted window (alpha won, beta
// lost) takes every kind of bound, so the probe succeeds exactly when the entry is that deep.
int entry_depth(uint64_t hash) {
    int deepest = -1;
    for (int depth = 0; depth < 512; ++depth) {
        short value = 0;
        short full_eval = 0;
        move m{};
        if (transposition_table.lookup(hash, static_cast<unsigned short>(depth), node_ply, won, lost, value,
                                       m, full_eval) == score_type::none) {
            break;
        }
        deepest = depth;
    }
    return deepest;
}

move move_of(position const& p, std::string const& text) {
    return test_support::make_move(p, text.substr(0, 2), text.substr(2, 2));
}

short static_eval(char const* fen) { return evaluate_full(test_support::from_fen(fen)); }

// Which depths the node's children were searched to: entry depth -> number of children. A child
// that was not searched has no entry (-1); one handed to the quiescence search has
// quiescence_entry.
std::map<int, int> child_entries(char const* fen) {
    position const p = test_support::from_fen(fen);
    check_map const check(p);
    move_info moves[max_moves]{};
    move_info* end = moves;
    calculate_moves(p, end, check);
    std::map<int, int> depths;
    for (move_info const* mi = moves; mi != end; ++mi) {
        position child = p;
        apply_move(child, mi->m);
        ++depths[entry_depth(get_zobrist_hash(child))];
    }
    return depths;
}

// How many of the node's moves were searched.
int children_searched(char const* fen) {
    std::map<int, int> entries = child_entries(fen);
    entries.erase(-1);
    int searched = 0;
    for (auto const& [depth, count] : entries) searched += count;
    return searched;
}

int child_entry(char const* fen, char const* move_text) {
    position p = test_support::from_fen(fen);
    apply_move(p, move_of(p, move_text));
    return entry_depth(get_zobrist_hash(p));
}

struct node_options {
    // The move that the table holds for the node before the search (long algebraic), or none.
    char const* hash_move = "";
    unsigned char last_ply_was_capture = no_capture;
    bool last_was_null = false;
    // Not 0: the table's exact value for the null-move position, from its side to move's view.
    short null_move_value = 0;
    // The killer moves of the node's side at its ply (long algebraic), or none.
    char const* killers[2] = {"", ""};
};

struct node_result {
    short value;
    uint64_t nodes_at_ply;  // full-width nodes at the node's own ply: the node and its own re-searches
    uint64_t children;      // full-width nodes one ply below
    uint64_t quiescence_nodes;
    int entry;       // depth of the node's own table entry
    int null_entry;  // depth of the null-move position's entry
};

class search_rules_test : public search_fixture {
protected:
    // step() on the position at node_ply, with an empty table, fresh killers and history, and a
    // history that holds only the node.
    node_result search_node(char const* fen, int depth, int alpha, int beta,
                            node_options const& options = {}) {
        transposition_table.clear_data();
        stats.reset(true);
        auto const ctx = std::make_unique<context>();
        position p = test_support::from_fen(fen);
        uint64_t const hash = get_zobrist_hash(p);
        if (*options.hash_move) {
            // Depth 0: the probe gives only the move and the static evaluation.
            transposition_table.store(hash, 0, node_ply, 0, 0, 0, move_of(p, options.hash_move), 0,
                                      evaluate_full(p));
        }
        // The null-move position is the node's with the other side to move; its hash is the node's
        // inverted.
        uint64_t const null_hash = ~hash;
        if (options.null_move_value != 0) {
            transposition_table.store(null_hash, 255, node_ply + 1, options.null_move_value, lost, won,
                                      move(), 0, 0);
        }
        killer_moves& killers = ctx->killers[p.c][node_ply];
        if (*options.killers[0]) killers.m1 = move_of(p, options.killers[0]);
        if (*options.killers[1]) killers.m2 = move_of(p, options.killers[1]);
        ctx->seen = seen_positions(hash);
        pv_entry* const pv = ctx->pv_pool.get();
        short const value = step(depth, node_ply, *ctx, p, hash, check_map(p), static_cast<short>(alpha),
                                 static_cast<short>(beta), pv, options.last_was_null, unknown_eval,
                                 options.last_ply_was_capture);
        ctx->pv_pool.release(pv);
        return {value,
                stats.full_width_nodes(node_ply),
                stats.full_width_nodes(node_ply + 1),
                stats.quiescence_nodes(),
                entry_depth(hash),
                entry_depth(null_hash)};
    }
};

// White to move with nothing but king moves, none of them a check or a capture: at a null window
// near its static evaluation every move is futile, and its quiescence value is that evaluation.
char const* const quiet_king = "7k/8/8/p7/P7/8/3K4/8 w - -";

// --- Razoring ---------------------------------------------------------------------------------

enum class razor_outcome {
    razored,    // the quiescence search's value and entry
    not_tried,  // no quiescence search at all: every move of these positions is futile
    searched,   // the node searched its moves
};

struct razor_case {
    char const* note;
    char const* fen;
    int depth;
    int beta_above_margin;  // beta = static evaluation + razor margin + this
    char const* hash_move;
    razor_outcome outcome;
};

TEST_F(search_rules_test, razoring_hands_a_hopeless_node_to_the_quiescence_search) {
    using enum razor_outcome;
    char const* const pawn_on_seventh = "n6k/P7/8/8/8/8/3K4/8 w - -";  // the pawn blocked
    char const* const opponent_on_seventh = "7k/8/8/8/8/8/p2K4/n7 w - -";
    char const* const black_on_seventh = "7k/8/8/8/8/8/p2K4/N7 b - -";
    // The king takes a pawn: the quiescence value rises over the razoring bound.
    char const* const free_pawn = "7k/8/8/p7/P7/2pK4/2P5/8 w - -";
    razor_case const cases[] = {
        {"0 plies left, beta above the margin", quiet_king, plies_deep(0), 1, "", razored},
        {"0 plies left, beta on the margin", quiet_king, plies_deep(0), 0, "", not_tried},
        {"1 ply left, above", quiet_king, plies_deep(1), 1, "", razored},
        {"1 ply left, on", quiet_king, plies_deep(1), 0, "", not_tried},
        {"2 plies left, above", quiet_king, plies_deep(2), 1, "", razored},
        {"2 plies left, on", quiet_king, plies_deep(2), 0, "", not_tried},
        {"a hash move", quiet_king, plies_deep(0), 1, "d2d3", searched},
        {"a capture that reaches the bound", free_pawn, plies_deep(0), 1, "", searched},
        {"a pawn on its seventh rank", pawn_on_seventh, plies_deep(0), 1, "", not_tried},
        {"the opponent's pawn on its seventh rank", opponent_on_seventh, plies_deep(0), 1, "", razored},
        {"Black with a pawn on its seventh rank", black_on_seventh, plies_deep(0), 1, "", not_tried},
    };
    for (razor_case const& c : cases) {
        SCOPED_TRACE(c.note);
        int const plies_left = (c.depth - horizon) / one_ply;
        short const eval = static_eval(c.fen);
        int const beta = eval + razor_pruning[plies_left] + c.beta_above_margin;
        node_result const r = search_node(c.fen, c.depth, beta - 1, beta, {.hash_move = c.hash_move});
        switch (c.outcome) {
            case razored:
                // The quiescence value of a quiet position is its static evaluation.
                EXPECT_EQ(r.entry, quiescence_entry);
                EXPECT_EQ(r.value, eval);
                break;
            case not_tried:
                EXPECT_EQ(r.quiescence_nodes, 0u);
                EXPECT_EQ(r.entry, c.depth);
                EXPECT_EQ(r.value, eval + futility_pruning[plies_left]);
                break;
            case searched:
                EXPECT_EQ(r.entry, c.depth);
                break;
        }
    }
}

TEST_F(search_rules_test, razoring_keeps_away_from_mate_values) {
    for (int beta : {mate_bound - 1, int{mate_bound}}) {
        SCOPED_TRACE(beta);
        node_result const r = search_node(quiet_king, plies_deep(0), beta - 1, beta);
        EXPECT_EQ(r.entry == quiescence_entry, beta < mate_bound);
    }
}

// --- Null move ----------------------------------------------------------------------------------

// White's pawn forks two knights: Black's free move saves one, and the pawn takes the other, so a
// null move fails high well above the static evaluation. Both sides hold a queen and more.
char const* const fork = "3q2k1/pp1p1ppp/2n1n3/3P4/8/8/PPP2PPP/3Q2K1 w - -";
// As `fork`, but White has two pawns less: 1500 or less of middle-game material.
char const* const fork_white_short = "3q2k1/pp1p1ppp/2n1n3/3P4/8/8/P4PPP/3Q2K1 w - -";
// As `fork`, but Black has a rook in place of the queen and three pawns: 1500 or less.
char const* const fork_black_short = "r5k1/3p1pp1/2n1n3/3P4/8/8/PPP2PPP/3Q2K1 w - -";

enum class null_move_outcome {
    searched,  // no null move, or one that failed: the node searched its moves
    cut,       // the null move's value returned, without a search of the node's moves
    verified,  // the null move cut, and a reduced search of the node confirmed it
};

struct null_move_case {
    char const* note;
    char const* fen;
    int depth;
    int beta_above_eval;
    bool last_was_null;
    null_move_outcome outcome;
};

TEST_F(search_rules_test, a_null_move_cuts_only_where_its_conditions_hold) {
    using enum null_move_outcome;
    // The short sides hold 1500 or less with the piece values of either edition, the others more.
    auto const material = [](char const* fen, color::type c) {
        return test_support::from_fen(fen).material[c].mg();
    };
    ASSERT_GT(material(fork, color::white), null_move_material);
    ASSERT_GT(material(fork, color::black), null_move_material);
    ASSERT_LE(material(fork_white_short, color::white), null_move_material);
    ASSERT_LE(material(fork_black_short, color::black), null_move_material);

    null_move_case const cases[] = {
        {"one ply and a sixth left", fork, plies_deep(1) + 1, -300, false, cut},
        {"one ply left", fork, plies_deep(1), -300, false, searched},
        {"evaluation on beta", fork, plies_deep(5), 0, false, cut},
        {"evaluation below beta", fork, plies_deep(5), 1, false, searched},
        {"after a null move", fork, plies_deep(5), -300, true, searched},
        {"the side to move short of material", fork_white_short, plies_deep(5), -300, false, searched},
        {"the opponent short of material", fork_black_short, plies_deep(5), -300, false, searched},
        {"deep enough to verify", fork, plies_deep(5) + 1, -300, false, verified},
    };
    for (null_move_case const& c : cases) {
        SCOPED_TRACE(c.note);
        int const beta = static_eval(c.fen) + c.beta_above_eval;
        node_result const r = search_node(c.fen, c.depth, beta - 1, beta, {.last_was_null = c.last_was_null});
        // A null move would have been right: each of these nodes fails high.
        EXPECT_GE(r.value, beta);
        int const reduced = c.depth - null_move_reduction;
        switch (c.outcome) {
            case searched:
                EXPECT_EQ(r.entry, c.depth);
                break;
            case cut:
                // Only the static evaluation, stored as the node began.
                EXPECT_EQ(r.entry, 0);
                EXPECT_EQ(r.nodes_at_ply, 1u);
                EXPECT_EQ(r.null_entry, reduced < horizon ? quiescence_entry : reduced);
                break;
            case verified:
                EXPECT_EQ(r.entry, reduced);
                EXPECT_EQ(r.nodes_at_ply, 2u);
                break;
        }
    }
}

// White's knights are forked by a pawn: the static evaluation promises more than any move keeps.
char const* const forked = "3q2k1/ppp2ppp/8/8/3p4/2N1N3/PP1P1PPP/3Q2K1 w - -";

struct null_mate_case {
    char const* note;
    char const* fen;
    int beta_above_eval;
    short null_move_value;  // the table's value for the null-move position, its side to move's view
    bool returns_beta;      // else the null move's value
};

TEST_F(search_rules_test, a_mate_found_behind_a_null_move_counts_as_beta) {
    null_mate_case const cases[] = {
        {"a mate value", fork, -300, -30000, true},
        {"short of a mate value", fork, -300, -29999, false},
        {"mated at once", fork, -300, node_ply + 1 - 31000, true},
        {"a null move the moves would refute", forked, 0, -30000, true},
    };
    for (null_mate_case const& c : cases) {
        SCOPED_TRACE(c.note);
        int const beta = static_eval(c.fen) + c.beta_above_eval;
        node_result const r =
            search_node(c.fen, plies_deep(5), beta - 1, beta, {.null_move_value = c.null_move_value});
        EXPECT_EQ(r.value, c.returns_beta ? beta : -c.null_move_value);
        EXPECT_EQ(r.entry, 0);
    }
}

TEST_F(search_rules_test, a_deep_null_move_cut_that_the_verification_refutes_leaves_the_node_to_its_moves) {
    // The table says the null move mates; the reduced search of the node finds the lost knight.
    int const beta = static_eval(forked);
    int const depth = plies_deep(5) + 1;
    node_result const r = search_node(forked, depth, beta - 1, beta, {.null_move_value = -30000});
    EXPECT_LT(r.value, beta);
    EXPECT_EQ(r.entry, depth);
}

// --- Internal iterative deepening -------------------------------------------------------------

struct deepening_case {
    int depth;
    char const* hash_move;
    unsigned long long searches_of_the_node;  // the node itself and its shallower searches
};

TEST_F(search_rules_test, a_deep_node_without_a_hash_move_first_searches_itself_two_plies_shallower) {
    deepening_case const cases[] = {
        {plies_deep(4), "", 1},      // not deep enough
        {plies_deep(4) + 1, "", 2},  // one shallower search, itself not deep enough for another
        {plies_deep(4) + 1, "d2d3", 1},
        {plies_deep(6), "", 2},      // the shallower search just below the rule's depth
        {plies_deep(6) + 1, "", 3},  // and above it
    };
    for (deepening_case const& c : cases) {
        SCOPED_TRACE(c.depth);
        SCOPED_TRACE(c.hash_move);
        // A PV node: neither razoring nor a null move searches the node itself again.
        node_result const r = search_node(quiet_king, c.depth, lost, won, {.hash_move = c.hash_move});
        EXPECT_EQ(r.nodes_at_ply, c.searches_of_the_node);
        EXPECT_EQ(r.entry, c.depth);
    }
}

// --- Futility pruning ---------------------------------------------------------------------------

struct futility_case {
    char const* note;
    char const* fen;
    int depth;
    int alpha_above_margin;  // alpha = static evaluation + futility margin + this
    char const* hash_move;
    int searched;  // moves searched
};

TEST_F(search_rules_test, futility_pruning_skips_quiet_moves_that_cannot_reach_alpha) {
    char const* const passed_pawn = "7k/8/8/8/8/8/P2K4/8 w - -";  // two pawn moves and eight king moves
    // Rxb6 loses the rook for a pawn, Rh1 checks.
    char const* const rook_and_guarded_pawn = "7k/2p5/1p6/p7/P7/8/3K4/1R6 w - -";
    futility_case const cases[] = {
        {"0 plies left, alpha on the margin", quiet_king, plies_deep(0), 0, "", 0},
        {"0 plies left, alpha below it", quiet_king, plies_deep(0), -1, "", 8},
        {"1 ply left, on", quiet_king, plies_deep(1), 0, "", 0},
        {"1 ply left, below", quiet_king, plies_deep(1), -1, "", 8},
        {"2 plies left, on", quiet_king, plies_deep(2), 0, "", 0},
        {"2 plies left, below", quiet_king, plies_deep(2), -1, "", 8},
        {"3 plies left, on", quiet_king, plies_deep(3), 0, "", 0},
        {"3 plies left, below", quiet_king, plies_deep(3), -1, "", 8},
        {"3 plies and five sixths left, on", quiet_king, plies_deep(4) - 1, 0, "", 0},
        {"4 plies left: the 3-ply margin no longer prunes", quiet_king, plies_deep(4), 0, "", 8},
        {"the hash move", quiet_king, plies_deep(1), 0, "d2d3", 1},
        {"passed pawn moves", passed_pawn, plies_deep(1), 0, "", 2},
        {"a check and a losing capture among futile rook moves", rook_and_guarded_pawn, plies_deep(1), 0, "",
         2},
    };
    for (futility_case const& c : cases) {
        SCOPED_TRACE(c.note);
        int const plies_left = std::min((c.depth - horizon) / one_ply, 3);
        short const eval = static_eval(c.fen);
        int const alpha = eval + futility_pruning[plies_left] + c.alpha_above_margin;
        node_result const r = search_node(c.fen, c.depth, alpha, alpha + 1, {.hash_move = c.hash_move});
        EXPECT_EQ(children_searched(c.fen), c.searched);
        if (c.searched == 0) {
            EXPECT_EQ(r.value, alpha);  // the margin value of every pruned move
        }
    }
}

// --- Late move reductions -----------------------------------------------------------------------

struct reduction_case {
    char const* note;
    char const* fen;
    int depth;
    node_options options;
    std::map<int, int> children;  // entry depth -> number of children
};

TEST_F(search_rules_test, late_quiet_moves_are_searched_a_ply_shallower) {
    // The quiet king's eight moves all fall short of alpha: the first two are searched at full
    // depth, the others a ply less, which below the horizon hands them to the quiescence search.
    // The king in check steps off the d-file: six moves.
    char const* const in_check = "3r3k/8/8/p7/P7/8/3K4/8 w - -";
    int const full = plies_deep(1) + 1 - one_ply;
    reduction_case const cases[] = {
        {"1 ply left: not deep enough", quiet_king, plies_deep(1), {}, {{plies_deep(0), 8}}},
        {"reduced below the horizon", quiet_king, plies_deep(1) + 1, {}, {{full, 2}, {quiescence_entry, 6}}},
        {"reduced just below the horizon",
         quiet_king,
         plies_deep(2) - 1,
         {},
         {{plies_deep(1) - 1, 2}, {quiescence_entry, 6}}},
        {"reduced onto the horizon", quiet_king, plies_deep(2), {}, {{plies_deep(1), 2}, {plies_deep(0), 6}}},
        // Three moves before the quiet ones: the hash move and the killers.
        {"killers",
         quiet_king,
         plies_deep(1) + 1,
         {.hash_move = "d2d3", .killers = {"d2c3", "d2e3"}},
         {{full, 3}, {quiescence_entry, 5}}},
        {"in check", in_check, plies_deep(1) + 1, {}, {{full, 6}}},
    };
    for (reduction_case const& c : cases) {
        SCOPED_TRACE(c.note);
        // Short of the futility margin, so that no move is pruned.
        int const alpha = static_eval(c.fen) + 100;
        node_result const r = search_node(c.fen, c.depth, alpha, alpha + 1, c.options);
        EXPECT_LE(r.value, alpha);
        EXPECT_EQ(child_entries(c.fen), c.children);
    }
}

TEST_F(search_rules_test, a_late_move_that_beats_alpha_at_the_reduced_depth_is_searched_again_at_full_depth) {
    // The killers, tried first, throw the queen away; the first quiet move after them is reduced,
    // beats alpha at the reduced depth (the quiescence search here) and cuts at full depth.
    char const* const queen = "6k1/6p1/8/p7/P6Q/8/3K4/8 w - -";
    int const depth = plies_deep(1) + 1;
    int const alpha = static_eval(queen) - 200;
    // No null move: this node is to search its moves.
    node_options const options{.last_was_null = true, .killers = {"h4h6", "h4f6"}};
    node_result const r = search_node(queen, depth, alpha, alpha + 1, options);
    EXPECT_GT(r.value, alpha);
    std::map<int, int> children = child_entries(queen);
    children.erase(-1);
    EXPECT_EQ(children, (std::map<int, int>{{depth - one_ply, 3}}));
}

// --- Extensions ---------------------------------------------------------------------------------

struct extension_case {
    char const* note;
    char const* fen;
    char const* move;
    unsigned char last_ply_was_capture;
    bool pv_node;
    bool extended;
};

TEST_F(search_rules_test,
       checks_and_at_pv_nodes_dangerous_pawn_moves_and_recaptures_are_searched_a_ply_deeper) {
    char const* const rook_check = "7k/8/8/p7/P7/8/8/1R5K w - -";
    char const* const passed_pawn = "7k/8/8/8/8/8/P7/7K w - -";
    char const* const held_pawn = "7k/2p5/8/8/8/8/1P6/7K w - -";  // c7 guards b3's path
    char const* const free_knight = "7k/8/8/1n6/8/8/8/1R5K w - -";
    char const* const guarded_knight = "7k/8/p7/1n6/8/8/8/1R5K w - -";  // the rook would be lost for it
    char const* const checking_recapture = "1n5k/8/8/8/8/8/8/1R5K w - -";
    unsigned char const b5 = 33;
    unsigned char const b8 = 57;
    extension_case const cases[] = {
        {"check", rook_check, "b1b8", no_capture, true, true},
        {"check at a null window", rook_check, "b1b8", no_capture, false, true},
        {"no check", rook_check, "b1b7", no_capture, true, false},
        {"passed pawn", passed_pawn, "a2a3", no_capture, true, true},
        {"passed pawn at a null window", passed_pawn, "a2a3", no_capture, false, false},
        {"pawn with an opposing pawn ahead", held_pawn, "b2b3", no_capture, true, false},
        {"recapture", free_knight, "b1b5", b5, true, true},
        {"recapture at a null window", free_knight, "b1b5", b5, false, false},
        {"capture after a quiet move", free_knight, "b1b5", no_capture, true, false},
        {"recapture that loses the exchange", guarded_knight, "b1b5", b5, true, false},
        {"recapture with check: extended once", checking_recapture, "b1b8", b8, true, true},
    };
    for (extension_case const& c : cases) {
        SCOPED_TRACE(c.note);
        int const depth = plies_deep(0);
        short const eval = static_eval(c.fen);
        // The null window lies short of the futility margin, so that every move is searched.
        int const alpha = c.pv_node ? lost : eval + 100;
        int const beta = c.pv_node ? won : alpha + 1;
        search_node(c.fen, depth, alpha, beta, {.last_ply_was_capture = c.last_ply_was_capture});
        EXPECT_EQ(child_entry(c.fen, c.move), c.extended ? depth : quiescence_entry);
    }
}

// --- Windows at a PV node --------------------------------------------------------------------------

struct pv_window_case {
    char const* hash_move;
    unsigned long long child_searches;
};

TEST_F(search_rules_test,
       a_pv_node_searches_its_first_move_with_the_full_window_the_others_with_a_null_window_first) {
    // Two moves: the pawn takes the queen, or the king steps aside and loses it.
    char const* const two_moves = "K7/2k5/8/8/8/1bq5/1P6/8 w - -";
    pv_window_case const cases[] = {
        {"b2c3", 2},  // the better move first: the other fails low at its null window
        {"a8a7", 3},  // the worse move first: the better one beats alpha and is searched again
    };
    short values[2];
    for (std::size_t i = 0; i < 2; ++i) {
        pv_window_case const& c = cases[i];
        SCOPED_TRACE(c.hash_move);
        node_result const r = search_node(two_moves, plies_deep(1), lost, won, {c.hash_move});
        EXPECT_EQ(r.children, c.child_searches);
        values[i] = r.value;
    }
    EXPECT_EQ(values[0], values[1]);
}

// --- Delta pruning in the quiescence search -------------------------------------------------------

struct delta_case {
    char const* note;
    char const* fen;
    pieces::type captured;
    int alpha_above_bound;  // alpha = captured piece's value + static evaluation + delta margin + this
    bool pv_node;
    bool pruned;
};

TEST_F(search_rules_test, delta_pruning_skips_captures_that_cannot_reach_alpha) {
    char const* const free_pawn = "7k/8/8/p7/8/8/8/R6K w - -";
    char const* const checking_capture = "r6k/8/8/8/8/8/8/R6K w - -";
    char const* const capture_to_seventh = "7k/2p5/1P6/8/8/8/8/7K w - -";
    delta_case const cases[] = {
        {"alpha on the bound", free_pawn, pieces::pawn, 0, false, true},
        {"alpha below the bound", free_pawn, pieces::pawn, -1, false, false},
        {"a PV node", free_pawn, pieces::pawn, 0, true, false},
        {"a capture that checks", checking_capture, pieces::rook, 0, false, false},
        {"a pawn capture to the seventh rank", capture_to_seventh, pieces::pawn, 0, false, false},
    };
    for (delta_case const& c : cases) {
        SCOPED_TRACE(c.note);
        position const p = test_support::from_fen(c.fen);
        short const eval = evaluate_full(p);
        int const alpha =
            eval_values::material_values[c.captured].mg() + eval + delta_margin + c.alpha_above_bound;
        transposition_table.clear_data();
        stats.reset(true);
        auto const ctx = std::make_unique<context>();
        // Below the first quiescence ply: captures only.
        int const beta = alpha + (c.pv_node ? 2 : 1);
        short const value =
            quiescence_search(node_ply, quiescence_plies - 1, *ctx, p, get_zobrist_hash(p), check_map(p),
                              static_cast<short>(alpha), static_cast<short>(beta), unknown_eval);
        // The node alone, or the capture searched below it.
        if (c.pruned) {
            EXPECT_EQ(stats.quiescence_nodes(), 1u);
            EXPECT_EQ(value, alpha);
        } else {
            EXPECT_GT(stats.quiescence_nodes(), 1u);
        }
    }
}

// --- The aspiration window of a root move --------------------------------------------------------

TEST_F(search_rules_test,
       the_first_root_move_is_searched_again_when_it_falls_on_or_outside_the_aspiration_window) {
    position const root = test_support::from_fen(quiet_king);
    move const kd3 = move_of(root, "d2d3");
    // The worker's search of Kd3 at iteration depth 2, with the previous iteration's value.
    auto const search_root_move = [&](short previous) {
        transposition_table.clear_data();
        stats.reset(true);
        mutex mtx;
        condition cond;
        auto const worker = std::make_unique<processing_thread>(mtx, cond);
        pv_entry_pool pool;
        pv_entry* const root_pv = pool.get();
        pool.append(root_pv, kd3, pool.get());
        worker->p_ = root;
        worker->m_.m = kd3;
        worker->max_depth_ = 2;
        worker->alpha_at_prev_depth_ = previous;
        worker->alpha_ = lost;  // the first root move of the iteration
        worker->beta_ = won;
        worker->pv_ = root_pv;
        worker->seen_ = seen_positions(get_zobrist_hash(root));
        short const value = worker->processWork();
        pool.release(root_pv);
        return std::pair{value, stats.full_width_nodes(1)};
    };

    // The first iteration has no previous value: one search with the full window.
    auto const [value, searches] = search_root_move(lost);
    EXPECT_EQ(searches, 1u);
    struct {
        int previous_below_value;
        unsigned long long searches;
    } const cases[] = {{aspiration_window - 1, 1},
                       {aspiration_window, 2},
                       {-aspiration_window + 1, 1},
                       {-aspiration_window, 2}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.previous_below_value);
        auto const [again, again_searches] =
            search_root_move(static_cast<short>(value - c.previous_below_value));
        EXPECT_EQ(again, value);
        EXPECT_EQ(again_searches, c.searches);
    }
}

}  // namespace
