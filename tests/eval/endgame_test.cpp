#include "eval/endgame.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "eval/eval.hpp"
#include "eval_fixture.hpp"

namespace {

using test_support::from_fen;

class endgame : public eval_fixture {};

std::optional<short> recognised(position const& p) {
    short result = 12345;
    if (!evaluate_endgame(p, result)) {
        EXPECT_EQ(result, 12345) << "a declined position must leave the result alone";
        return std::nullopt;
    }
    return result;
}

// The end-game piece-square balance, White minus Black, that the damped endings scale.
short pst_balance(position const& p) {
    return static_cast<short>(p.base_eval.eg() + p.material[color::black].eg() -
                              p.material[color::white].eg());
}

enum class expect { draw, fifth, plus_100, minus_100, declined };

struct endgame_case {
    char const* fen;
    expect what;
};

TEST_F(endgame, recognised_materials_and_their_values) {
    endgame_case const cases[] = {
        {"8/8/8/3k4/8/8/8/4K3 w - -", expect::draw},
        {"8/8/8/3k4/8/2N5/8/4K3 b - -", expect::draw},
        {"7b/8/8/3k4/8/8/8/4K3 w - -", expect::draw},
        {"8/8/2n5/3k4/8/2B5/8/4K3 w - -", expect::draw},
        {"8/8/2b5/3k4/8/2B5/8/4K3 w - -", expect::draw},
        // Rook pawn with the defender in its front span, for either colour.
        {"k7/8/8/8/8/8/P7/4K3 w - -", expect::draw},
        {"8/8/1k6/8/P7/8/8/4K3 w - -", expect::draw},
        {"4k3/7p/8/8/8/8/8/6K1 b - -", expect::draw},
        // Rook pawn beside, not in front of, the defender; a centre pawn never.
        {"8/8/8/8/Pk6/8/8/4K3 w - -", expect::declined},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", expect::declined},
        // Wrong bishop: h8 is dark, so a light-squared bishop (d3) cannot help the h-pawn.
        {"6k1/8/8/8/8/3B4/7P/4K3 w - -", expect::fifth},
        {"6k1/8/8/8/8/4B3/7P/4K3 w - -", expect::declined},
        // Black's wrong bishop: a1 is dark, so a light-squared bishop (e4) cannot help the a-pawn.
        {"4k3/p7/8/8/4b3/8/K7/8 b - -", expect::fifth},
        {"4k3/p7/8/8/3b4/8/8/1K6 b - -", expect::declined},
        // Opposite-coloured bishops only.
        {"4k3/8/2b5/8/8/2B5/4P3/4K3 w - -", expect::fifth},
        {"4k3/8/3b4/8/8/2B5/4P3/4K3 w - -", expect::declined},
        {"4k3/4p3/2b5/8/8/2B5/8/4K3 w - -", expect::fifth},
        {"4k3/8/8/8/3n4/8/4P3/4K3 w - -", expect::fifth},
        {"4k3/8/8/8/3r4/8/R7/4K3 w - -", expect::fifth},
        {"4k3/8/2n5/8/3r4/8/R7/4K3 w - -", expect::fifth},
        {"4k3/8/8/8/3q4/8/Q1N5/4K3 w - -", expect::plus_100},
        {"4k3/8/3n4/8/3q4/8/4Q3/4K3 b - -", expect::minus_100},
        {"4k3/8/3bb3/8/8/8/Q7/4K3 w - -", expect::plus_100},
        {"4k3/8/8/3q4/8/8/2BB4/4K3 w - -", expect::minus_100},
        // Any extra man leaves the table.
        {"4k3/8/8/8/3r4/8/R4P2/4K3 w - -", expect::declined},
        {"4k3/8/8/3q4/8/8/2NN4/4K3 w - -", expect::fifth},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", expect::declined},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fen);
        position const p = from_fen(c.fen);
        short const pos = pst_balance(p);
        std::optional<short> const value = recognised(p);
        switch (c.what) {
            case expect::declined:
                EXPECT_FALSE(value.has_value());
                break;
            case expect::draw:
                EXPECT_EQ(value, std::optional<short>(0));
                break;
            case expect::fifth:
                EXPECT_EQ(value, std::optional<short>(static_cast<short>(pos / 5)));
                break;
            case expect::plus_100:
                EXPECT_EQ(value, std::optional<short>(static_cast<short>(pos + 100)));
                break;
            case expect::minus_100:
                EXPECT_EQ(value, std::optional<short>(static_cast<short>(pos - 100)));
                break;
        }
    }
}

TEST_F(endgame, knight_and_bishop_drive_the_king_to_the_bishops_corner) {
    // Light-squared bishop: a8 and h1 are its corners. Knight c6 and king c7 stand two and one steps away.
    position const cornered = from_fen("k7/2K5/2N5/8/8/8/8/5B2 w - -");
    EXPECT_EQ(evaluate_KNBvK(cornered, color::white), 20522 - 45 * 0 - 2 - 5 * 2 - 55 * 0);

    // The weak king on e5: corner distance 4 (to a8 and to h1 alike), edge distance 3.
    position const central = from_fen("8/2N5/8/4k3/8/2K5/8/5B2 w - -");
    EXPECT_EQ(evaluate_KNBvK(central, color::white), 20522 - 45 * 4 - 2 - 5 * 2 - 55 * 3);

    short value = 0;
    ASSERT_TRUE(evaluate_endgame(cornered, value));
    EXPECT_EQ(value, evaluate_KNBvK(cornered, color::white));
    ASSERT_TRUE(evaluate_endgame(mirrored(cornered), value));
    EXPECT_EQ(value, -evaluate_KNBvK(cornered, color::white)) << "Black strong gives the negated value";
}

TEST_F(endgame, evaluation_and_explanation_report_the_recognised_value) {
    position p = from_fen("4k3/8/8/8/3q4/8/Q1N5/4K3 w - -");
    short value = 0;
    ASSERT_TRUE(evaluate_endgame(p, value));
    EXPECT_EQ(evaluate_full(p), value);
    EXPECT_EQ(explain_eval(p), "Endgame: " + std::to_string(value) + "\n");
    p.c = color::black;
    EXPECT_EQ(evaluate_full(p), -value) << "from the side to move's view";

    EXPECT_EQ(explain_eval(from_fen("8/8/8/3k4/8/8/2N5/4K3 w - -")), "Endgame: 0\n");
}

}  // namespace
