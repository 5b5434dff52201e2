/*
 * Checks the static exchange evaluator `see` against exchanges counted by hand. Each table row
 * gives a FEN position, a move by square names and flags, and the expected score. Before each row,
 * the fixture writes fixed middle-game piece values into the material table, and afterwards it
 * restores the defaults. That keeps the expected numbers independent of whatever defaults are
 * built in. A separate test uses a real game position and checks only that the result is positive,
 * without overriding the values.
 */
#include "search/see.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "core/eval_values.hpp"
#include "support/board_setup.hpp"

namespace {

// One hand-counted exchange. `what` labels the case in output, `from` and `to` are square names,
// `flags` goes to make_move (0, or move_flags::enpassant), and `expected` is the score from the
// side to move, in middle-game units.
struct exchange_case {
    char const* what;
    char const* fen;
    char const* from;
    char const* to;
    unsigned char flags;
    int expected;
};

// Middle-game values as the fixture sets them: pawn 68, knight 316, bishop 356, rook 474, queen 1142.
exchange_case const exchange_cases[] = {
    {"rook takes an undefended knight", "4k3/8/8/3n4/8/8/8/3RK3 w - -", "d1", "d5", 0, 316},
    {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1", "d5", 0, 68 - 1142},
    {"pawn takes a queen defended once", "4k3/8/1n6/3q4/4P3/8/8/4K3 w - -", "e4", "d5", 0, 1142 - 68},
    {"king may not recapture on a square still attacked", "8/8/3k4/3n4/8/8/3R4/3RK3 w - -", "d2", "d5", 0,
     316},
    {"king recaptures when nothing attacks the square any more", "8/8/3k4/3n4/8/8/8/3RK3 w - -", "d1", "d5",
     0, 316 - 474},
    {"a rook behind the mover recaptures through its square", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5",
     0, 68},
    {"without the rook behind, the exchange loses the rook", "3rk3/8/8/3p4/8/8/3R4/4K3 w - -", "d2", "d5", 0,
     68 - 474},
    // Recapturing with the queen first would give -406.
    {"least valuable recapturer first: pawn before queen", "4k3/8/2p5/3p4/2q5/3Q4/8/3RK3 w - -", "d3", "d5",
     0, 68 - 1142},
    {"a quiet move onto a pawn-guarded square", "4k3/8/8/8/3p4/8/8/1N2K3 w - -", "b1", "c3", 0, -316},
    {"a quiet move onto a free square", "4k3/8/8/8/8/8/8/1N2K3 w - -", "b1", "c3", 0, 0},
    {"en passant wins the pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", move_flags::enpassant, 68},
    {"Black's view: bishop takes a defended rook", "4k3/8/2b5/8/4R3/5P2/8/4K3 b - -", "c6", "e4", 0,
     474 - 356},
    {"the defender's rook behind a rook joins in", "3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2", "d5", 0,
     68 - 474},
};

// Googletest finds this overload by argument-dependent lookup, so a failing row is reported by its
// description instead of as raw bytes.
void PrintTo(exchange_case const& c, std::ostream* out) { *out << c.what; }

class static_exchange : public testing::TestWithParam<exchange_case> {
protected:
    // The hand counts use these values; each edition's defaults have their own.
    void SetUp() override {
        test_support::init_engine_tables();
        score* const values = eval_values::material_values;
        // Only the first, middle-game half of each score enters the expectations. For example, the
        // queen taking a pawn guarded by a pawn gives 68 - 1142 = -1074, since the queen wins the
        // pawn and is then lost.
        values[pieces::pawn] = score(68, 73);
        values[pieces::knight] = score(316, 340);
        values[pieces::bishop] = score(356, 369);
        values[pieces::rook] = score(474, 584);
        values[pieces::queen] = score(1142, 1018);
        // Called after all five writes, so any values derived from the material table follow the
        // new numbers.
        eval_values::update_derived();
    }
    // Restores the default values so later tests in the same process do not see the hand-count
    // numbers.
    void TearDown() override { eval_values::init(); }
};

TEST_P(static_exchange, matches_the_hand_count) {
    exchange_case const& c = GetParam();
    position const p = test_support::from_fen(c.fen);
    EXPECT_EQ(see(p, test_support::make_move(p, c.from, c.to, c.flags)), c.expected) << c.what;
}

// Produces one test instance per table row, under the prefix "cases".
INSTANTIATE_TEST_SUITE_P(cases, static_exchange, testing::ValuesIn(exchange_cases));

TEST(static_exchange_known_position, rook_takes_the_knight_next_to_the_king) {
    test_support::init_engine_tables();
    position const p = test_support::from_fen("r3r3/p4ppp/4k3/R3n3/1N1KP3/8/6BP/8 w - -");
    // The rook wins the knight outright: the black king beside e5 cannot recapture because the
    // white king on d4 also guards e5.
    EXPECT_GT(see(p, test_support::make_move(p, "a5", "e5")), 0);
}

}  // namespace
