/*
 * Tests the move generators: calculate_moves for the full list, calculate_moves_captures and
 * calculate_moves_noncaptures for the split form (including its quiet-check variant), and
 * is_valid_move. Perft leaf counts check both forms. A tree walk cross-checks the forms against
 * each other and against validation at every node. Fixed positions pin down append order, exact
 * legal sets, special-move rules, capture sort keys and the list bound. Each generator appends
 * through a move_list's end pointer, using a check_map built from the same position.
 */
#include "core/moves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/moves_captures.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/util.hpp"
#include "support/board_setup.hpp"

namespace {

// Capture keys weigh the pieces by the edition's middle-game values.
int middle_game_value(pieces::type t) { return eval_values::material_values[t].mg(); }

using test_support::from_fen;
using test_support::square_of;

// end starts at entries and is advanced by generators that take it by reference. Copying a
// move_list copies end as a pointer into the source's array, so any copy must be rebased onto its
// own entries.
struct move_list {
    move_info entries[max_moves];
    move_info* end = entries;

    std::size_t size() const { return static_cast<std::size_t>(end - entries); }
    move_info const* begin() const { return entries; }
    // The packed move words are sorted, so two lists compare as multisets regardless of generation
    // order.
    std::vector<uint64_t> sorted_words() const {
        std::vector<uint64_t> words;
        for (move_info const* it = entries; it != end; ++it) words.push_back(it->m.u);
        std::sort(words.begin(), words.end());
        return words;
    }
};

move_list all_moves(position const& p) {
    move_list list;
    calculate_moves(p, list.end, check_map(p));
    return list;
}

std::string square_name(unsigned int square) {
    // Square 0 is a1 and squares run file first, so 12 becomes "e2".
    return {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

// Squares and promotion letter, enough to tell the moves of one position apart.
std::string move_text(move const& m) {
    // The promotion letters are indexed by piece type, in the same order as material_values, from
    // none through king.
    static char const promotions[] = " pnbrqk";
    std::string text = square_name(m.source) + square_name(m.target);
    if (m.promotion() != pieces::none) text += promotions[m.promotion()];
    // The "ep" suffix separates an en-passant capture from a plain move between the same squares.
    if (m.flags & move_flags::enpassant) text += "ep";
    return text;
}

std::string texts(move_list const& list) {
    std::string joined;
    for (move_info const* it = list.entries; it != list.end; ++it) {
        if (!joined.empty()) joined += ' ';
        joined += move_text(it->m);
    }
    return joined;
}

std::string sorted_texts(move_list const& list) {
    std::vector<std::string> words;
    for (move_info const* it = list.entries; it != list.end; ++it) words.push_back(move_text(it->m));
    std::sort(words.begin(), words.end());
    std::string joined;
    for (std::string const& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

bool gives_check(position const& p, move const& m) {
    position after = p;
    apply_move(after, m);
    // The move is played on a copy, then the side now to move is tested for check.
    return detect_check(after, after.c);
}

// Membership is decided by validate_move, so these checks depend on it matching moves exactly.
bool contains(move_list const& list, move const& m) { return validate_move(m, list.entries, list.end); }

// Leaf count of the position's tree by the given generator form.
template <bool split>
unsigned long long count_leaves(position const& p, int depth) {
    move_list list;
    check_map const check(p);
    if (split) {
        calculate_moves_captures(p, list.end, check);
        // With false, calculate_moves_noncaptures gives every quiet move; the true form gives only
        // quiet checks.
        calculate_moves_noncaptures<false>(p, list.end, check);
    } else {
        calculate_moves(p, list.end, check);
    }
    // At depth 1 the list size is the leaf count, without playing the moves.
    if (depth == 1) return list.size();
    unsigned long long n = 0;
    for (move_info const* it = list.entries; it != list.end; ++it) {
        position child = p;
        apply_move(child, it->m);
        n += count_leaves<split>(child, depth - 1);
    }
    return n;
}

struct perft_case {
    char const* name;
    char const* fen;
    int depth;
    unsigned long long leaves;
};

// Published leaf counts; together they reach castling in all its forms,
// en passant with its pins and checks, promotions with and without capture,
// discovered checks, mates and stalemates.
perft_case const perft_cases[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5, 4865609},
    {"castling_rich", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"en_passant_pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"promotions_white", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
    {"promotions_black", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 4, 422333},
    {"middlegame_checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
    {"middlegame_quiet", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
    {"underpromotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 5, 3605103},
    {"illegal_en_passant_rank", "3k4/3p4/8/K1P4r/8/8/8/8 b - -", 6, 1134888},
    {"en_passant_gives_check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", 6, 1440467},
    {"castling_gives_check", "5k2/8/8/8/8/8/8/4K2R w K -", 6, 661072},
    {"long_castling_gives_check", "3k4/8/8/8/8/8/8/R3K3 w Q -", 6, 803711},
    {"castling_prevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", 4, 1720476},
    {"promote_out_of_check", "2K2r2/4P3/8/8/8/8/8/3k4 w - -", 6, 3821001},
    {"discovered_check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", 5, 1004658},
    {"self_stalemate", "K1k5/8/P7/8/8/8/8/8 w - -", 6, 2217},
    {"stalemate_and_mate", "8/k1P5/8/1K6/8/8/8/8 w - -", 7, 567584},
};

class perft_counts : public testing::TestWithParam<perft_case> {
protected:
    void SetUp() override { test_support::init_engine_tables(); }
};

TEST_P(perft_counts, both_generator_forms_match_published_totals) {
    perft_case const& c = GetParam();
    position const p = from_fen(c.fen);
    EXPECT_EQ(count_leaves<false>(p, c.depth), c.leaves);
    EXPECT_EQ(count_leaves<true>(p, c.depth), c.leaves);
}

INSTANTIATE_TEST_SUITE_P(positions, perft_counts, testing::ValuesIn(perft_cases),
                         [](testing::TestParamInfo<perft_case> const& info) {
                             return std::string(info.param.name);
                         });

// At every node of a shallow tree the generators must agree with each other
// and with move validation:
//  - captures plus quiet moves are exactly all moves;
//  - captures take something and carry their sort key, quiet moves take nothing;
//  - every quiet move that gives check is in the quiet-check list, which is a
//    subset of the quiet moves;
//  - is_valid_move accepts exactly the legal ones among this node's moves and
//    its parent's (killers and table moves come from related positions).
class generator_agreement : public testing::TestWithParam<perft_case> {
protected:
    void SetUp() override { test_support::init_engine_tables(); }

    // The parent's list is passed down so that its moves, mostly illegal here, give is_valid_move
    // negative cases. At the root the parent list is empty.
    void walk(position const& p, int depth, move_list const& parent) {
        check_map const check(p);
        move_list all, captures, quiets, quiet_checks;
        calculate_moves(p, all.end, check);
        calculate_moves_captures(p, captures.end, check);
        calculate_moves_noncaptures<false>(p, quiets.end, check);
        calculate_moves_noncaptures<true>(p, quiet_checks.end, check);

        move_list split = captures;
        // Rebasing is needed because the copy's end still points into captures.entries. Without
        // it, the quiet moves would be appended to the wrong array.
        split.end = split.entries + captures.size();
        for (move_info const* it = quiets.entries; it != quiets.end; ++it) *split.end++ = *it;
        ASSERT_EQ(all.sorted_words(), split.sorted_words()) << board_to_string(p);

        auto const& values = eval_values::material_values;
        for (move_info const* it = captures.entries; it != captures.end; ++it) {
            ASSERT_NE(it->m.captured_piece, pieces::none);
            int const victim = values[it->m.captured_piece].mg();
            // The victim is weighed 32 times and the attacker's value subtracted once. En passant
            // is always pawn takes pawn, so 31 × victim is the same number.
            int const expected =
                it->m.flags & move_flags::enpassant ? 31 * victim : 32 * victim - values[it->m.piece].mg();
            ASSERT_EQ(it->sort, expected) << move_text(it->m);
        }
        for (move_info const* it = quiets.entries; it != quiets.end; ++it) {
            ASSERT_EQ(it->m.captured_piece, pieces::none);
            // Quiet checks are only required when the side to move is not already in check.
            if (!check.check && gives_check(p, it->m)) {
                ASSERT_TRUE(contains(quiet_checks, it->m)) << move_text(it->m) << "\n" << board_to_string(p);
            }
        }
        for (move_info const* it = quiet_checks.entries; it != quiet_checks.end; ++it) {
            ASSERT_TRUE(contains(quiets, it->m));
        }
        // Every move of this node and of its parent must be accepted by is_valid_move exactly when
        // it is among this node's legal moves.
        for (move_list const* list : std::initializer_list<move_list const*>{&all, &parent}) {
            for (move_info const* it = list->entries; it != list->end; ++it) {
                ASSERT_EQ(is_valid_move(p, it->m, check), contains(all, it->m)) << move_text(it->m) << "\n"
                                                                                << board_to_string(p);
            }
        }

        if (depth == 1) {
            leaves += all.size();
            return;
        }
        for (move_info const* it = all.entries; it != all.end; ++it) {
            position child = p;
            apply_move(child, it->m);
            walk(child, depth - 1, all);
            // An ASSERT inside a nested call only returns from that call. Without this check, the
            // walk would go on through the rest of the tree after a fatal failure.
            if (HasFatalFailure()) return;
        }
    }

    unsigned long long leaves = 0;
};

// The depths are shallower than in perft because each node runs four generators and validation. A
// leaf count of 0 means the count is not compared.
perft_case const agreement_cases[] = {
    {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
    {"castling_rich", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"en_passant_pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"promotions_white", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
    {"middlegame_checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
    {"discovered_check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", 4, 0},
    {"underpromotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 4, 182838},
    {"en_passant_opens_diagonal", "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6", 5, 62297},
};

TEST_P(generator_agreement, split_lists_quiet_checks_and_validation_agree_at_every_node) {
    perft_case const& c = GetParam();
    walk(from_fen(c.fen), c.depth, move_list{});
    if (c.leaves) {
        EXPECT_EQ(leaves, c.leaves);
    }
}

INSTANTIATE_TEST_SUITE_P(positions, generator_agreement, testing::ValuesIn(agreement_cases),
                         [](testing::TestParamInfo<perft_case> const& info) {
                             return std::string(info.param.name);
                         });

class move_generation : public testing::Test {
protected:
    void SetUp() override { test_support::init_engine_tables(); }
};

// Callers that do not sort see the generators' order, and callers that sort
// keep it among equal keys, so the order is part of the interface.
TEST_F(move_generation, append_orders) {
    struct order_case {
        char const* fen;
        char const* all;
        char const* captures;
        char const* quiets;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 b1a3 b1c3 g1f3 "
         "g1h3",
         "",
         "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 b1a3 b1c3 g1f3 "
         "g1h3"},
        // King, castling queen side then king side, pawns by kind, then
        // queen, rook, bishop, knight.
        {"r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6",
         "e1d1 e1f1 e1d2 e1e2 e1f2 e1c1 e1g1 e5e6 e5d6ep a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 "
         "h1f1 h1g1 "
         "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8",
         "e5d6ep a1a8 h1h8",
         "e1c1 e1g1 e1d1 e1f1 e1d2 e1e2 e1f2 e5e6 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 h1f1 h1g1 "
         "h1h2 h1h3 "
         "h1h4 h1h5 h1h6 h1h7"},
        // Promotions come queen, rook, bishop, knight; captures toward the
        // a-file before those toward the h-file.
        {"1n1r3k/2P5/8/8/8/8/8/K7 w - -",
         "a1b1 a1a2 a1b2 c7c8q c7c8r c7c8b c7c8n c7b8q c7b8r c7b8b c7b8n c7d8q c7d8r c7d8b c7d8n",
         "c7b8q c7b8r c7b8b c7b8n c7d8q c7d8r c7d8b c7d8n", "a1b1 a1a2 a1b2 c7c8q c7c8r c7c8b c7c8n"},
    };
    // The split order differs from the full order. In the quiet list, castling comes before the
    // ordinary king moves, while the full list puts it after them.
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        check_map const check(p);
        move_list all, captures, quiets;
        calculate_moves(p, all.end, check);
        calculate_moves_captures(p, captures.end, check);
        calculate_moves_noncaptures<false>(p, quiets.end, check);
        EXPECT_EQ(texts(all), c.all) << c.fen;
        EXPECT_EQ(texts(captures), c.captures) << c.fen;
        EXPECT_EQ(texts(quiets), c.quiets) << c.fen;
    }
}

TEST_F(move_generation, legal_move_sets) {
    struct set_case {
        char const* what;
        char const* fen;
        // The expected strings are sorted, to match sorted_texts.
        char const* moves;  // sorted
    } const cases[] = {
        {"en passant would open the king's rank to the queen", "3k4/8/8/q2pP2K/8/8/8/8 w - d6",
         "e5e6 h5g4 h5g5 h5g6 h5h4 h5h6"},
        {"en passant would open the king's diagonal to the bishop", "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6",
         "b3a2 b3a3 b3a4 b3b2 b3b4 b3c2 b3c3 c5c6"},
        {"double check leaves only king moves", "4k3/8/8/8/8/3nr3/8/4K3 w - -", "e1d1 e1d2 e1f1"},
        {"single check: block, take the checker or step aside", "4r1k1/8/8/8/8/8/R7/4K1N1 w - -",
         "a2e2 e1d1 e1d2 e1f1 e1f2 g1e2"},
    };
    for (auto const& c : cases) {
        // Comparing the whole sorted set catches missing moves and extra moves alike.
        EXPECT_EQ(sorted_texts(all_moves(from_fen(c.fen))), c.moves) << c.what;
    }
}

TEST_F(move_generation, special_moves_present_or_absent) {
    struct presence_case {
        char const* what;
        char const* fen;
        char const* move;
        bool present;
    } const cases[] = {
        {"a piece between king and pawns keeps en passant", "3k4/8/8/q2pPB1K/8/8/8/8 w - d6", "e5d6ep", true},
        {"an own piece between pawns and queen keeps en passant", "3k4/8/8/qN1pP2K/8/8/8/8 w - d6", "e5d6ep",
         true},
        {"the checking pawn can be taken en passant", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3", "e4d3ep", true},
        {"no en passant without the pawn that passed the square", "4k3/8/8/4P3/8/8/8/4K3 w - d6", "e5d6ep",
         false},
        {"no en passant onto an occupied square", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", "e5d6ep", false},
        {"a pinned bishop takes its pinner", "4k3/8/8/b7/8/8/3B4/4K3 w - -", "d2a5", true},
        {"a pinned bishop moves along its line", "4k3/8/8/b7/8/8/3B4/4K3 w - -", "d2c3", true},
        {"a pinned bishop never leaves its line", "4k3/8/8/b7/8/8/3B4/4K3 w - -", "d2e3", false},
        {"a pinned rook cannot move at all", "4k3/8/8/b7/8/8/3R4/4K3 w - -", "d2d3", false},
        {"castling past an attacked b1", "1r2k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", true},
        {"no castling through an attacked d1", "3rk3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", false},
        {"no castling into an attacked c1", "2r1k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", false},
        {"no castling through an attacked f1", "4kr2/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},
        {"no castling into an attacked g1", "4k1r1/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},
        {"no castling next to the enemy king", "8/8/8/8/8/8/6k1/R3K2R w KQ -", "e1g1", false},
        {"the other side still castles", "8/8/8/8/8/8/6k1/R3K2R w KQ -", "e1c1", true},
        {"no castling out of check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ -", "e1g1", false},
        {"no castling without the right", "4k3/8/8/8/8/8/8/R3K2R w K -", "e1c1", false},
        {"black castles queen side", "r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8c8", true},
        {"black castles king side", "r3k2r/8/8/8/8/8/8/4K3 b kq -", "e8g8", true},
        {"rights without the rook on its corner", "4k3/8/8/8/8/8/8/1R2K2R w KQ -", "e1c1", false},
        {"rights with the king off its square", "4k3/8/8/8/8/8/8/R2K3R w KQ -", "d1b1", false},
    };
    for (auto const& c : cases) {
        // Padding with spaces makes find match whole moves only, so "c7c8" cannot match inside
        // "c7c8q".
        std::string const moves = ' ' + texts(all_moves(from_fen(c.fen))) + ' ';
        EXPECT_EQ(moves.find(' ' + std::string(c.move) + ' ') != std::string::npos, c.present) << c.what;
    }
}

// The captured pawn may be all that stands between the king and an enemy
// bishop or queen. Both generator forms must see it: the capture list holds
// the en-passant captures of the split form.
TEST_F(move_generation, en_passant_that_opens_a_diagonal) {
    struct diagonal_case {
        char const* what;
        char const* fen;
        char const* move;
        bool legal;
    } const cases[] = {
        {"white, bishop behind the pawn", "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6", "c5d6ep", false},
        {"white, queen behind the pawn", "8/5qk1/8/2Pp4/8/1K6/8/8 w - d6", "c5d6ep", false},
        {"white, the other diagonal", "8/1b4k1/8/3pP3/8/5K2/8/8 w - d6", "e5d6ep", false},
        {"white, king above the pawn and next to it", "8/8/2K5/2Pp4/8/5b2/8/6k1 w - d6", "c5d6ep", false},
        {"black, bishop behind the pawn", "8/8/1k6/8/2pP4/8/5B2/6K1 b - d3", "c4d3ep", false},
        {"black, queen behind the pawn", "8/8/5k2/8/3Pp3/8/1Q6/K7 b - d3", "e4d3ep", false},
        {"the checking pawn shields a bishop", "4k3/8/4b3/2Pp4/2K5/8/8/8 w - d6", "c5d6ep", false},
        {"an own piece blocks the diagonal", "8/5bk1/8/2Pp4/2N5/1K6/8/8 w - d6", "c5d6ep", true},
        {"an enemy piece blocks the diagonal", "8/5bk1/4n3/2Pp4/8/1K6/8/8 w - d6", "c5d6ep", true},
        {"black, an own piece blocks the queen", "8/8/1k6/2n5/2pP4/8/5Q2/6K1 b - d3", "c4d3ep", true},
    };
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        check_map const check(p);
        move_list all, captures;
        calculate_moves(p, all.end, check);
        calculate_moves_captures(p, captures.end, check);
        // Both forms are checked, since in the split form en-passant captures come only from the
        // capture generator.
        for (move_list const* list : {&all, &captures}) {
            std::string const moves = ' ' + texts(*list) + ' ';
            EXPECT_EQ(moves.find(' ' + std::string(c.move) + ' ') != std::string::npos, c.legal) << c.what;
        }
    }
}

TEST_F(move_generation, capturing_promotion_keys) {
    position const p = from_fen("3r3k/2P5/8/8/8/8/8/K7 w - -");
    move_list captures;
    calculate_moves_captures(p, captures.end, check_map(p));
    ASSERT_EQ(captures.size(), 4U);
    char const* const expected[] = {"c7d8q", "c7d8r", "c7d8b", "c7d8n"};
    // All four promotions share one key. The promotion piece plays no part: the key is 32 × rook −
    // pawn.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(move_text(captures.entries[i].m), expected[i]);
        EXPECT_EQ(captures.entries[i].sort,
                  32 * middle_game_value(pieces::rook) - middle_game_value(pieces::pawn));
        EXPECT_EQ(captures.entries[i].m.captured_piece, pieces::rook);
    }
}

TEST_F(move_generation, double_check_captures_are_king_captures_only) {
    // Rook e8 and knight d3 both check; the rook on d2 could take the knight,
    // but only the king may move, and it may take the bishop.
    position const p = from_fen("4r1k1/8/8/8/8/3n4/3R4/3QKb2 w - -");
    check_map const check(p);
    // The check map must flag a double check before the capture list is tested.
    ASSERT_TRUE(check.multiple);
    move_list captures;
    calculate_moves_captures(p, captures.end, check);
    EXPECT_EQ(texts(captures), "e1f1");
    // The attacker term here is the king's middle-game value.
    EXPECT_EQ(captures.entries[0].sort,
              32 * middle_game_value(pieces::bishop) - middle_game_value(pieces::king));
    EXPECT_EQ(texts(all_moves(p)), "e1f1");
}

// The largest known legal-move count fits the one move-list bound.
TEST_F(move_generation, most_moves_fit_the_list_bound) {
    position const p = from_fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -");
    // 218 is the move count this position yields, and the list must hold all of them within
    // max_moves entries.
    EXPECT_EQ(all_moves(p).size(), 218U);
}

}  // namespace
