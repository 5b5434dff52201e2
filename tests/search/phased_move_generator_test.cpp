/*
 * Tests the phased generators for full-width and quiescence search against the plain generators.
 * Across the test positions and many choices of hash move and killers, a generator must yield each
 * legal move exactly once, or the expected quiescence subset, in phase order: 1 hash move, 2 good
 * captures, 4 and 5 killers, 6 quiet moves, 7 losing captures. It must then stay at phase 8 and
 * give its region of the context's move buffer back. Other tests cover history learning on a quiet
 * cut, nested generators sharing the buffer, the worst-case depth, the abort on overflow, and root
 * move ordering.
 */
#include "search/phased_move_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/eval_values.hpp"
#include "core/moves.hpp"
#include "core/moves_captures.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/util.hpp"
#include "eval/eval.hpp"
#include "search/see.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;

// Positions with every kind of move: castling both ways, promotions with
// and without capture, en passant, pins, single and double check, and the
// position with the most legal moves known.
char const* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    "4k3/4r3/8/8/8/8/3PPP2/1b2K3 w - -",  // single check by the rook
    "4k3/8/8/8/1b6/8/3P4/r3K1N1 w - -",   // pinned pawn, rook checks along the rank
    "4k3/8/8/8/8/5n2/8/4K2r w - -",       // double check
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -",
    "3k4/8/8/q2pP2K/8/8/8/8 w - d6",
};

// The raw encodings are sorted so that two lists compare as sets, whatever order each generator
// produced.
std::vector<uint64_t> legal_moves(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check);
    std::vector<uint64_t> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m.u);
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<move> captures_of(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves_captures(p, end, check);
    std::vector<move> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m);
    return result;
}

std::vector<move> quiet_moves_of(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves_noncaptures<false>(p, end, check);
    std::vector<move> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m);
    return result;
}

// An empty move is never legal. validate_move rejects moves that do not fit this position.
bool is_legal(position const& p, move const& m) { return !m.empty() && validate_move(p, m); }

// A capture counts as good when the captured type is not below the mover's in the pieces order, or
// when its static exchange does not lose.
bool good_capture(position const& p, move const& m) { return m.captured_piece >= m.piece || see(p, m) >= 0; }

// Records the phase the generator was in when it yielded the move, along with the sort key it gave
// it.
struct yielded {
    move m;
    int phase;
    int sort;
};

// Pulls moves until null, then checks that the generator ended in phase 8 and keeps returning
// null.
template <typename Generator>
std::vector<yielded> drain(Generator& g) {
    std::vector<yielded> out;
    while (move_info* const mi = g.next()) {
        out.push_back({mi->m, g.phase(), mi->sort});
    }
    EXPECT_EQ(g.phase(), 8);
    EXPECT_EQ(g.next(), nullptr);  // stays used up
    return out;
}

std::string describe(uint64_t u) {
    move m;
    m.u = u;
    // File is s % 8 and rank is s / 8. For example, 28 is written e4.
    auto const square = [](unsigned int s) { return std::string{char('a' + s % 8), char('1' + s / 8)}; };
    return "piece " + std::to_string(m.piece) + " " + square(m.source) + square(m.target) + " flags " +
           std::to_string(m.flags) + " takes " + std::to_string(m.captured_piece);
}

// The moves of one list missing from the other, both sorted.
std::string difference(std::vector<uint64_t> const& got, std::vector<uint64_t> const& want) {
    std::vector<uint64_t> extra, missing;
    // Both inputs must be sorted for set_difference.
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::string text;
    for (uint64_t u : extra) text += " extra: " + describe(u) + ";";
    for (uint64_t u : missing) text += " missing: " + describe(u) + ";";
    return text;
}

std::vector<uint64_t> sorted_moves(std::vector<yielded> const& ys) {
    std::vector<uint64_t> result;
    for (yielded const& y : ys) result.push_back(y.m.u);
    std::sort(result.begin(), result.end());
    return result;
}

class phased_generation : public testing::Test {
protected:
    // The engine tables must exist before positions are parsed or moves generated. A fresh context
    // gives each test an empty buffer and history.
    void SetUp() override {
        test_support::init_engine_tables();
        ctx_ = std::make_unique<context>();
    }

    // Runs a full-width generator and checks every rule of its order.
    void check_full_width(position const& p, move hash, killer_moves killers, std::string const& what) {
        check_map const check(p);
        std::vector<yielded> ys;
        {
            // The generator lives in its own scope, so it is destroyed, and its region released,
            // before move_ptr is compared with the buffer start.
            move_generator g(*ctx_, killers, p, check);
            g.hash_move = hash;
            ys = drain(g);
        }
        EXPECT_EQ(ctx_->move_ptr, ctx_->moves) << what << ": the region was not given back";
        std::vector<uint64_t> const got = sorted_moves(ys);
        std::vector<uint64_t> const want = legal_moves(p);
        EXPECT_EQ(got, want) << what << ": not exactly the legal moves:" << difference(got, want);

        // The hash move comes first only when it is legal here.
        bool const hash_legal = is_legal(p, hash);
        // Captures among the killers come with the captures.
        auto const quiet_killer = [&](move const& k) {
            return is_legal(p, k) && !k.captured_piece && k != hash;
        };
        bool const k1 = quiet_killer(killers.m1);
        // A second killer equal to the first is yielded only once.
        bool const k2 = quiet_killer(killers.m2) && killers.m2 != killers.m1;
        std::size_t i = 0;
        auto const at = [&](int phase) { return i < ys.size() && ys[i].phase == phase; };
        if (hash_legal) {
            ASSERT_TRUE(at(1)) << what;
            EXPECT_EQ(ys[i++].m, hash) << what;
        }
        int previous_key = 0;
        // Good captures must have sort keys that never increase. previous_key carries across
        // phases, but first skips the comparison at each phase's start.
        for (bool first = true; at(2); first = false, ++i) {
            EXPECT_NE(ys[i].m.captured_piece, pieces::none) << what;
            EXPECT_TRUE(good_capture(p, ys[i].m)) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": captures out of order";
            previous_key = ys[i].sort;
        }
        if (k1) {
            ASSERT_TRUE(at(4)) << what;
            EXPECT_EQ(ys[i++].m, killers.m1) << what;
        }
        if (k2) {
            ASSERT_TRUE(at(5)) << what;
            EXPECT_EQ(ys[i++].m, killers.m2) << what;
        }
        for (bool first = true; at(6); first = false, ++i) {
            EXPECT_EQ(ys[i].m.captured_piece, pieces::none) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": quiet moves out of order";
            previous_key = ys[i].sort;
        }
        for (bool first = true; at(7); first = false, ++i) {
            EXPECT_NE(ys[i].m.captured_piece, pieces::none) << what;
            // A losing capture's sort key is its static exchange value, which is always negative.
            EXPECT_EQ(ys[i].sort, see(p, ys[i].m)) << what;
            EXPECT_LT(ys[i].sort, 0) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": losing captures out of order";
            previous_key = ys[i].sort;
        }
        // Any move left over means a phase appeared out of sequence.
        EXPECT_EQ(i, ys.size()) << what << ": phases out of order";
    }

    // Runs a quiescence generator and checks what it yields and in which order.
    void check_quiescence(position const& p, move hash, bool pv, bool checks, std::string const& what) {
        check_map const check(p);
        std::vector<yielded> ys;
        {
            qsearch_move_generator g(*ctx_, p, check, pv, checks);
            g.hash_move = hash;
            ys = drain(g);
        }
        EXPECT_EQ(ctx_->move_ptr, ctx_->moves) << what << ": the region was not given back";

        bool const in_check = check.check != 0;
        // Quiescence goes past the captures only in check, which yields evasions, or when checks
        // are asked for.
        bool const goes_on = in_check || checks;  // past the captures
        bool const hash_legal = is_legal(p, hash);
        std::vector<uint64_t> want;
        if (hash_legal) want.push_back(hash.u);
        for (move const& c : captures_of(p)) {
            // Losing captures are kept only when the generator goes on and the node is in check or
            // on the PV.
            if (c != hash && (good_capture(p, c) || (goes_on && (in_check || pv)))) want.push_back(c.u);
        }
        if (goes_on) {
            move_info quiets[max_moves] = {};
            move_info* end = quiets;
            if (in_check) {
                calculate_moves_noncaptures<false>(p, end, check);
            } else {
                calculate_moves_noncaptures<true>(p, end, check);
            }
            for (move_info* it = quiets; it != end; ++it) {
                // When not in check, quiet checks must not lose material by static exchange,
                // unless the node is on the PV.
                if (it->m != hash && (in_check || pv || see(p, it->m) >= 0)) want.push_back(it->m.u);
            }
        }
        std::sort(want.begin(), want.end());
        std::vector<uint64_t> const got = sorted_moves(ys);
        EXPECT_EQ(got, want) << what << ":" << difference(got, want);
        if (in_check) {
            EXPECT_EQ(got, legal_moves(p)) << what << ": in check every legal move is searched";
        }

        std::size_t i = 0;
        auto const at = [&](int phase) { return i < ys.size() && ys[i].phase == phase; };
        if (hash_legal) {
            ASSERT_TRUE(at(1)) << what;
            EXPECT_EQ(ys[i++].m, hash) << what;
        }
        while (at(2)) EXPECT_TRUE(good_capture(p, ys[i++].m)) << what;
        while (at(6)) EXPECT_EQ(ys[i++].m.captured_piece, pieces::none) << what;
        while (at(7)) EXPECT_LT(see(p, ys[i++].m), 0) << what;
        EXPECT_EQ(i, ys.size()) << what << ": phases out of order";
    }

    std::unique_ptr<context> ctx_;
};

// Moves that belong to other positions: stored by another line or another
// position whose key collided, they must never be made here.
std::vector<move> foreign_moves() {
    std::vector<move> result;
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        for (move const& m : captures_of(p)) result.push_back(m);
        for (move const& m : quiet_moves_of(p)) result.push_back(m);
    }
    return result;
}

TEST_F(phased_generation, yields_each_legal_move_once_in_phase_order) {
    std::vector<move> const elsewhere = foreign_moves();
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        std::vector<move> const captures = captures_of(p);
        std::vector<move> const quiets = quiet_moves_of(p);
        move const none{};
        std::string const name = fen;

        check_full_width(p, none, {none, none}, name + " without hash move or killers");
        for (move const& c : captures) {
            check_full_width(p, c, {none, none}, name + " capture as hash move");
        }
        for (std::size_t q = 0; q < quiets.size(); ++q) {
            move const& a = quiets[q];
            // The modulo wraps b and c around the list. In a list with a single quiet move, all
            // three are the same move.
            move const& b = quiets[(q + 1) % quiets.size()];
            move const& c = quiets[(q + 2) % quiets.size()];
            check_full_width(p, a, {b, c}, name + " quiet hash move, two other killers");
            check_full_width(p, a, {a, b}, name + " first killer equal to the hash move");
            check_full_width(p, none, {c, c}, name + " both killers equal");
            if (!captures.empty()) {
                check_full_width(p, captures[q % captures.size()], {a, b}, name + " capture hash, killers");
            }
        }
        // Moves of other positions: illegal ones must be dropped, legal ones
        // (the same move fits here too) yielded once.
        for (std::size_t k = 0; k < elsewhere.size(); k += 7) {
            move const& a = elsewhere[k];
            move const& b = elsewhere[(k + 3) % elsewhere.size()];
            move const& c = elsewhere[(k + 5) % elsewhere.size()];
            check_full_width(p, a, {b, c}, name + " hash move and killers of other positions");
        }
    }
}

TEST_F(phased_generation, quiescence_yields_captures_then_checks_or_evasions) {
    std::vector<move> const elsewhere = foreign_moves();
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        std::vector<move> hashes = {move{}};
        for (move const& c : captures_of(p)) hashes.push_back(c);
        std::vector<move> const quiets = quiet_moves_of(p);
        for (std::size_t q = 0; q < quiets.size(); q += 5) hashes.push_back(quiets[q]);
        for (std::size_t k = 0; k < elsewhere.size(); k += 11) hashes.push_back(elsewhere[k]);
        for (move const& hash : hashes) {
            // The four values of kind cover every combination of pv and checks.
            for (int kind = 0; kind < 4; ++kind) {
                bool const pv = kind & 1;
                bool const checks = kind & 2;
                check_quiescence(
                    p, hash, pv, checks,
                    std::string(fen) + (pv ? " PV" : " non-PV") + (checks ? " with checks" : ""));
            }
        }
    }
}

// Losing captures are kept for a PV node or an evasion only, and never
// yielded where the search stops after the captures.
TEST_F(phased_generation, losing_captures_reach_quiescence_only_in_check_or_at_pv_nodes) {
    // The queen can take the pawn on d5 (defended by the e6 pawn); nothing else captures.
    position const p = from_fen("4k3/8/4p3/3p4/8/8/8/3QK3 w - -");
    check_map const check(p);
    auto const count_losing = [&](bool pv, bool checks) {
        qsearch_move_generator g(*ctx_, p, check, pv, checks);
        int losing = 0;
        while (g.next()) losing += g.phase() == 7;
        return losing;
    };
    // The one capture, which loses the queen for a pawn, is yielded only with both pv and checks.
    // Checks alone, or pv alone, stop before it or drop it.
    EXPECT_EQ(count_losing(false, false), 0);
    EXPECT_EQ(count_losing(false, true), 0);
    EXPECT_EQ(count_losing(true, false), 0);
    EXPECT_EQ(count_losing(true, true), 1);
}

TEST_F(phased_generation, a_quiet_cut_teaches_the_history) {
    position const p;  // initial position: all keys equal, so quiet moves come in generation order
    check_map const check(p);
    killer_moves const no_killers{};
    move a4, b4, c4;
    {
        move_generator g(*ctx_, no_killers, p, check);
        // With no hash move, no captures and no killers, the first move already comes from phase
        // 6.
        a4 = g.next()->m;
        EXPECT_EQ(g.phase(), 6);
        b4 = g.next()->m;
        c4 = g.next()->m;
        // c4 is the last move yielded, so it is recorded as the cut, and a4 and b4 as tried.
        g.update_history();
    }
    EXPECT_EQ(test_support::square_of("a4"), a4.target);
    EXPECT_EQ(test_support::square_of("c4"), c4.target);
    history const& h = ctx_->history_;
    // One cut in two tries gives 2^24 / 2.
    EXPECT_EQ(h.get_value(a4, color::white), 8388608u);  // tried, no cut
    EXPECT_EQ(h.get_value(b4, color::white), 8388608u);
    EXPECT_EQ(h.get_value(c4, color::white), 16777216u);  // cut 2, all 2
    EXPECT_EQ(h.get_value(c4, color::black), 16777216u);  // the other side learns nothing

    // A cut by a capture or a killer teaches nothing.
    position const q = from_fen("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    check_map const q_check(q);
    killer_moves const killers{test_support::make_move(q, "e1", "d2"), {}};
    move_generator g(*ctx_, killers, q, q_check);
    // exd5 is the only capture, so the generator yields it first.
    move_info* const capture = g.next();
    ASSERT_EQ(g.phase(), 2);
    g.update_history();
    // A capture cut leaves the counter at its fresh value.
    EXPECT_EQ(h.get_value(capture->m, color::white), 16777216u);
    // The killer Kd2 follows the capture directly.
    ASSERT_EQ(g.next()->m, killers.m1);
    g.update_history();
    EXPECT_EQ(h.get_value(killers.m1, color::white), 16777216u);
}

TEST_F(phased_generation, a_fresh_context_is_cleared) {
    // A fresh context has clock zero, its move pointer at the buffer start, an empty buffer, no
    // repetition history and empty killers.
    EXPECT_EQ(ctx_->clock, 0);
    EXPECT_EQ(ctx_->move_ptr, ctx_->moves);
    EXPECT_EQ(ctx_->seen.root_position(), 0u);
    EXPECT_FALSE(ctx_->seen.is_two_fold(1, 4));
    EXPECT_TRUE(std::all_of(std::begin(ctx_->moves), std::end(ctx_->moves),
                            [](move_info const& mi) { return mi.m.empty(); }));
    for (auto const& side : ctx_->killers) {
        for (killer_moves const& k : side) {
            EXPECT_TRUE(k.m1.empty() && k.m2.empty());
        }
    }
}

// Leaf counts through nested generators, with hash moves and killers that
// change from node to node (often illegal where they arrive), equal those
// of the plain generator: regions stack and come back intact.
uint64_t leaves_by_generators(context& ctx, position const& p, int depth, int ply, killer_moves (&killers)[8],
                              move (&last)[8]) {
    if (depth == 0) return 1;
    check_map const check(p);
    move_generator g(ctx, killers[ply], p, check);
    g.hash_move = last[ply];
    uint64_t count = 0;
    int quiet = 0;
    while (move_info* const mi = g.next()) {
        move const m = mi->m;
        position next = p;
        apply_move(next, m);
        count += leaves_by_generators(ctx, next, depth - 1, ply + 1, killers, last);
        last[ply] = m;
        if (!m.captured_piece && ++quiet % 3 == 0) {
            killer_moves& k = killers[ply];
            if (m != k.m1) {
                k.m2 = k.m1;
                k.m1 = m;
            }
            g.update_history();
        }
    }
    return count;
}

// The plain generator's leaf count, used as the reference.
uint64_t leaves(position const& p, int depth) {
    if (depth == 0) return 1;
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check);
    uint64_t count = 0;
    for (move_info* it = moves; it != end; ++it) {
        position next = p;
        apply_move(next, it->m);
        count += leaves(next, depth - 1);
    }
    return count;
}

TEST_F(phased_generation, nested_nodes_count_the_same_leaves) {
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        killer_moves killers[8] = {};
        move last[8] = {};
        // Depth 3 from each position. Afterwards the whole buffer must have been released.
        EXPECT_EQ(leaves_by_generators(*ctx_, p, 3, 0, killers, last), leaves(p, 3)) << fen;
        EXPECT_EQ(ctx_->move_ptr, ctx_->moves) << fen;
    }
}

// The deepest line of a search, every node with the most legal moves known
// and its whole list generated while its children run.
void deepest_line(context& ctx, position const& p, check_map const& check, int depth,
                  std::vector<uint64_t> const& legal) {
    killer_moves const none{};
    move_generator g(ctx, none, p, check);
    std::vector<yielded> ys;
    while (move_info* const mi = g.next()) {
        ys.push_back({mi->m, g.phase(), mi->sort});
        if (g.phase() == 6 && depth > 1) break;
    }
    if (depth > 1) {
        deepest_line(ctx, p, check, depth - 1, legal);
    }
    std::vector<yielded> const rest = drain(g);
    ys.insert(ys.end(), rest.begin(), rest.end());
    EXPECT_EQ(sorted_moves(ys), legal) << "at depth " << depth;
}

TEST_F(phased_generation, the_deepest_line_fits_the_move_buffer) {
    position const p = from_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
    std::vector<uint64_t> const legal = legal_moves(p);
    ASSERT_EQ(legal.size(), 218u);
    check_map const check(p);
    // The deepest line a search can reach: every full-width ply plus the quiescence plies.
    deepest_line(*ctx_, p, check, max_full_width_ply + quiescence_plies, legal);
    EXPECT_EQ(ctx_->move_ptr, ctx_->moves);
}

TEST_F(phased_generation, a_node_without_room_for_its_moves_stops_the_program) {
    position const p;
    check_map const check(p);
    killer_moves const none{};
    // Leaves one slot fewer than max_moves, so constructing a generator must abort with a message
    // naming max_moves.
    ctx_->move_ptr = ctx_->moves + move_buffer_size - max_moves + 1;
    EXPECT_DEATH({ move_generator g(*ctx_, none, p, check); }, "max_moves");
}

TEST(root_order, captures_by_victim_then_attacker_then_every_move_by_its_gain) {
    test_support::init_engine_tables();
    // exd5 takes the queen, Qxb2 a pawn with the queen; the rest is quiet.
    position const p = from_fen("4k3/8/8/3q4/4P3/8/1p6/Q3K3 w - -");
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check);
    // sort_moves gives each move its sort key and orders the list by it.
    sort_moves(moves, end, p);

    auto const& values = eval_values::material_values;
    move const pawn_takes_queen = test_support::make_move(p, "e4", "d5");
    move const queen_takes_pawn = test_support::make_move(p, "a1", "b2");
    EXPECT_EQ(moves[0].m, pawn_takes_queen);
    // A capture's key is one million times the victim's midgame value, minus the attacker's value,
    // plus evaluate_move. The captured queen therefore outranks any capture of a pawn.
    EXPECT_EQ(moves[0].sort, 1000000 * values[pieces::queen].mg() - values[pieces::pawn].mg() +
                                 evaluate_move(p, pawn_takes_queen));
    EXPECT_EQ(moves[1].m, queen_takes_pawn);
    // After the two captures, quiet moves are keyed by evaluate_move alone, and their keys never
    // increase.
    for (move_info* it = moves + 2; it != end; ++it) {
        EXPECT_EQ(it->m.captured_piece, pieces::none);
        EXPECT_EQ(it->sort, evaluate_move(p, it->m));
        EXPECT_LE(it->sort, (it - 1)->sort);
    }
}

}  // namespace
