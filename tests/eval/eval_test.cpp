#include "eval/eval.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/eval_values.hpp"
#include "eval_fixture.hpp"
#include "support/random_positions.hpp"

namespace {

using test_support::from_fen;
using test_support::make_move;

class evaluation : public eval_fixture {
protected:
    static std::vector<position> const& random_positions() {
        static std::vector<position> const positions = test_support::random_positions(40, 160);
        return positions;
    }
};

short white_view(position const& p) {
    short const value = evaluate_full(p);
    return p.c == color::white ? value : static_cast<short>(-value);
}

// The rows of an explanation by name, each with the numbers after its name.
std::map<std::string, std::vector<int>> rows_of(std::string const& text) {
    std::map<std::string, std::vector<int>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t const bar = line.find('|');
        if (bar == std::string::npos) continue;
        std::string name = line.substr(0, bar);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        std::string numbers = line.substr(bar);
        for (char& ch : numbers) {
            if (ch == '|') ch = ' ';
        }
        std::istringstream in(numbers);
        for (int v; in >> v;) rows[name].push_back(v);
    }
    return rows;
}

TEST_F(evaluation, start_position_is_worth_the_move_bonus_to_either_side) {
    position p;
    EXPECT_EQ(evaluate_full(p), eval_values::side_to_move.mg());
    p.c = color::black;
    EXPECT_EQ(evaluate_full(p), eval_values::side_to_move.mg());
}

TEST_F(evaluation, explanation_of_the_start_position) {
    std::string const text = explain_eval(position());
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    std::string const separator(67, '=');

    ASSERT_GE(all.size(), 7u);
    EXPECT_EQ(all[0], "                    |    White    |    Black    |       Total");
    EXPECT_EQ(all[1], "         Term       |   MG   EG   |   MG   EG   |   MG   EG  Scaled");
    EXPECT_EQ(all[2], separator);
    EXPECT_EQ(all[3].substr(0, 21), "           Material |");
    EXPECT_EQ(all[4], "                PST |             |             |     0     0     0");
    EXPECT_EQ(all[all.size() - 2], separator);
    EXPECT_EQ(all.back().substr(0, 49), "              Total |             |             |");
    EXPECT_EQ(text.back(), '\n');

    // The numbers are the edition's defaults.
    auto const rows = rows_of(text);
    score const material = eval_values::initial_material;
    score const move = eval_values::side_to_move;
    EXPECT_EQ(rows.at("Material"),
              (std::vector<int>{material.mg(), material.eg(), material.mg(), material.eg(), 0, 0, 0}));
    EXPECT_EQ(rows.at("Side to move"),
              (std::vector<int>{move.mg(), move.eg(), 0, 0, move.mg(), move.eg(), move.mg()}));
    EXPECT_EQ(rows.at("Total"), (std::vector<int>{move.mg(), move.eg(), move.mg()}));
    for (char const* absent : {"King attack", "Hanging pieces", "Passed pawns", "Absolute pins"}) {
        EXPECT_EQ(rows.count(absent), 0u) << absent << " is zero for both colours";
    }
    EXPECT_EQ(explain_eval(position()), text) << "the record starts afresh at every call";
}

TEST_F(evaluation, explanation_adds_up_to_the_evaluation) {
    for (position const& p : random_positions()) {
        std::string const text = explain_eval(p);
        if (text.rfind("Endgame: ", 0) == 0) {
            EXPECT_EQ(text, "Endgame: " + std::to_string(white_view(p)) + "\n");
            continue;
        }
        auto const rows = rows_of(text);
        ASSERT_EQ(rows.at("Total").size(), 3u);
        ASSERT_EQ(rows.at("Total")[2], white_view(p)) << text;

        // Every term sits in a printed row: the rows' balances add up to the total.
        short mg = 0, eg = 0;
        for (auto const& [name, numbers] : rows) {
            if (name == "Total" || name == "Term") continue;
            mg = static_cast<short>(mg + numbers[numbers.size() - 3]);
            eg = static_cast<short>(eg + numbers[numbers.size() - 2]);
        }
        EXPECT_EQ(mg, rows.at("Total")[0]) << text;
        EXPECT_EQ(eg, rows.at("Total")[1]) << text;
    }
}

TEST_F(evaluation, colours_exchanged_give_the_same_value_to_the_side_to_move) {
    for (position const& p : random_positions()) {
        position const m = mirrored(p);
        ASSERT_EQ(evaluate_full(p), evaluate_full(m)) << explain_eval(p) << explain_eval(m);
    }
}

TEST_F(evaluation, cached_pawn_terms_equal_a_fresh_computation) {
    for (position const& p : random_positions()) {
        pawn_hash_table.clear(p.pawn_hash);
        std::string const fresh = explain_eval(p);
        short const fresh_value = evaluate_full(p);  // stored by the explanation: a hit
        pawn_hash_table.clear(p.pawn_hash);
        EXPECT_EQ(evaluate_full(p), fresh_value);
        ASSERT_EQ(explain_eval(p), fresh);
    }
    EXPECT_GT(pawn_hash_table.get_stats(true).hits, 0u);
}

// A term counted `times` for White; one counted once for Black.
std::vector<int> for_white(score s, int times = 1) { return {s.mg() * times, s.eg() * times, 0, 0}; }
std::vector<int> for_black(score s) { return {0, 0, s.mg(), s.eg()}; }

struct term_case {
    char const* fen;
    char const* row;
    std::vector<int> expected;  // White mg eg, Black mg eg
};

TEST_F(evaluation, single_terms) {
    term_case const cases[] = {
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", "Double bishop", for_white(eval_values::double_bishop)},
        {"4k3/8/8/8/8/8/8/1BB1KB2 w - -", "Double bishop",
         for_white(eval_values::double_bishop)},  // counted once
        // Two rooks on an open file see each other: both count as connected and as on the file.
        {"4k3/1ppppppp/8/8/R7/8/1PPPPPPP/R3K3 w - -", "Connected rooks",
         for_white(eval_values::connected_rooks, 2)},
        {"4k3/1ppppppp/8/8/R7/8/1PPPPPPP/R3K3 w - -", "Rooks on open file",
         for_white(eval_values::rooks_on_open_file, 2)},
        {"4k3/pppppppp/8/8/R7/8/1PPPPPPP/R3K3 w - -", "Rooks on open file",
         for_white(eval_values::rooks_on_half_open_file, 2)},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", "Side to move", for_black(eval_values::side_to_move)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.row);
        auto const rows = rows_of(explain_eval(from_fen(c.fen)));
        ASSERT_EQ(rows.count(c.row), 1u);
        std::vector<int> const& row = rows.at(c.row);
        EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 4), c.expected);
    }
}

// A lone queen near the king is no attack yet; a rook joining it makes one.
TEST_F(evaluation, king_attack_needs_two_attackers) {
    auto const two = rows_of(explain_eval(from_fen("8/pp3ppp/4k3/8/8/2Q5/PPP2PPP/4R1K1 b - -")));
    ASSERT_EQ(two.count("King attack"), 1u);
    EXPECT_GT(two.at("King attack")[0], 0);
    auto const one = rows_of(explain_eval(from_fen("8/pp3ppp/4k3/8/8/2Q5/PPP2PPP/6K1 b - -")));
    EXPECT_EQ(one.count("King attack"), 0u);
}

// A pawn on its second rank needs five moves, its double step counting as one: a king six steps
// from the promotion square catches it only when it moves first.
TEST_F(evaluation, rule_of_the_square_counts_the_double_step) {
    position p = from_fen("8/8/8/8/8/8/P5k1/4K3 w - -");
    auto const white_to_move = rows_of(explain_eval(p)).at("Passed pawns");
    p.c = color::black;
    auto const black_to_move = rows_of(explain_eval(p)).at("Passed pawns");
    EXPECT_EQ(white_to_move[0] - black_to_move[0], eval_values::rule_of_the_square.mg());
    EXPECT_EQ(white_to_move[1] - black_to_move[1], eval_values::rule_of_the_square.eg());
}

struct move_case {
    char const* fen;
    char const* from;
    char const* to;
    unsigned char flags;
    score gain;  // before tapering
};

TEST_F(evaluation, move_gain_from_material_and_square_values) {
    score const* const material = eval_values::material_values;
    score const pawn = material[pieces::pawn];
    score const rook = material[pieces::rook];
    score const queen = material[pieces::queen];
    move_case const cases[] = {
        // A quiet move: only the moving piece's square values.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2", "e4", move_flags::pawn_double_move,
         score(15, 0)},
        // Castling moves the rook too: h1 to f1, or a1 to d1.
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "e1", "g1", move_flags::castle,
         score(30 + 4, -30)},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -", "e1", "c1", move_flags::castle,
         score(20 + 6, -10)},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq -", "e8", "g8", move_flags::castle,
         score(30 + 4, -30)},
        // En passant takes the pawn beside the source (d5: 10 in the middle game), not one on d6 (0).
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6", "e5", "d6", move_flags::enpassant,
         score(-5 + 10, 0) + pawn},
        // Taking a rook on a8 while promoting to a queen.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7", "a8", 0x28, score(5 - 3 - 1, -30) + rook + queen - pawn},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + c.to);
        position const p = from_fen(c.fen);
        short const phase = static_cast<short>(p.material[color::white].mg() + p.material[color::black].mg());
        EXPECT_EQ(evaluate_move(p, make_move(p, c.from, c.to, c.flags)), c.gain.scale(phase));
    }
}

}  // namespace
