#include <gtest/gtest.h>

#include <initializer_list>

#include "core/square_names.hpp"
#include "core/tables.hpp"

namespace {

uint64_t squares(std::initializer_list<char const*> names) {
    uint64_t set = 0;
    for (char const* name : names) set |= bit(sq(name));
    return set;
}

constexpr int white = 0;
constexpr int black = 1;

TEST(eval_tables, pawn_masks_look_ahead_for_each_colour) {
    EXPECT_EQ(passed_pawns[white][sq("g6")], squares({"f7", "g7", "h7", "f8", "g8", "h8"}));
    EXPECT_EQ(passed_pawns[black][sq("a3")], squares({"a2", "b2", "a1", "b1"}));
    EXPECT_EQ(doubled_pawns[black][sq("e3")], squares({"e2", "e1"}));
    EXPECT_EQ(isolated_pawns[sq("h5")], 0x4040404040404040ULL);
    // Pawns never stand on the first or last rank, so those ranks are left out.
    EXPECT_EQ(connected_pawns[white][sq("e2")], squares({"d2", "f2"}));
    EXPECT_EQ(connected_pawns[black][sq("e5")], squares({"d5", "f5", "d6", "f6"}));
    EXPECT_EQ(connected_pawns[white][sq("e8")], 0u);
    EXPECT_EQ(forward_pawn_attack[white][sq("b5")], squares({"a6", "c6", "a7", "c7"}));
    EXPECT_EQ(forward_pawn_attack[black][sq("b2")], 0u);
}

TEST(eval_tables, king_zone_reaches_one_rank_further_ahead) {
    EXPECT_EQ(king_attack_zone[white][sq("g1")], squares({"f1", "h1", "f2", "g2", "h2", "f3", "g3", "h3"}));
    EXPECT_EQ(king_attack_zone[black][sq("a8")], squares({"b8", "a7", "b7", "a6", "b6"}));
}

TEST(eval_tables, trapped_bishops_and_proximity) {
    EXPECT_EQ(trapped_bishop[white][sq("a7")], bit(sq("b6")));
    EXPECT_EQ(trapped_bishop[white][sq("g8")], bit(sq("f7")));
    EXPECT_EQ(trapped_bishop[black][sq("h3")], bit(sq("g4")));
    EXPECT_EQ(trapped_bishop[black][sq("a7")], 0u);
    EXPECT_EQ(proximity[sq("a1")][sq("h8")], 0);
    EXPECT_EQ(proximity[sq("e4")][sq("f6")], 5);
}

TEST(eval_tables, rule_of_the_square_counts_tempo_and_the_double_step) {
    // A White pawn on a2 needs five moves; a Black king six steps from a8 catches it only when it
    // moves first, a king five steps away always.
    EXPECT_FALSE(rule_of_the_square[black][white][sq("g2")] & bit(sq("a2")));
    EXPECT_TRUE(rule_of_the_square[black][black][sq("g2")] & bit(sq("a2")));
    EXPECT_TRUE(rule_of_the_square[black][white][sq("f3")] & bit(sq("a2")));
    // A Black pawn on h3 needs two moves: a king on e3 is one step too far unless it moves first.
    EXPECT_FALSE(rule_of_the_square[white][black][sq("e3")] & bit(sq("h3")));
    EXPECT_TRUE(rule_of_the_square[white][white][sq("e3")] & bit(sq("h3")));
    // A king beside a pawn on its starting square takes it when it moves first, though the
    // double step would outrun it.
    EXPECT_TRUE(rule_of_the_square[black][black][sq("b1")] & bit(sq("a2")));
    EXPECT_FALSE(rule_of_the_square[black][white][sq("b1")] & bit(sq("a2")));
    EXPECT_EQ(rule_of_the_square[white][white][sq("e3")] & 0xFF000000000000FFULL, 0u);
}

}  // namespace
