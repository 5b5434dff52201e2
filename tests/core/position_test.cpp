/*
 * Checks the position type. It covers the start position's fields, and how update_derived rebuilds
 * the king squares, material, incremental evaluation, slot-7 set and pawn hash after piece sets
 * are edited by hand. It checks that verify notices any one of those fields going stale. It also
 * covers null moves, occupancy queries, piece lookup by square and the text drawing of the board.
 * The suite fills the piece-square, evaluation-value and Zobrist tables once before any test,
 * since the derived data is computed from them.
 */
#include "core/position.hpp"

#include <gtest/gtest.h>

#include "core/eval_values.hpp"
#include "core/square_names.hpp"
#include "core/tables.hpp"
#include "core/zobrist.hpp"

namespace {

class position_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        init_pst();
        eval_values::init();
        init_zobrist_tables();
    }

    // Moves a piece by hand, as an edited board would.
    static void relocate(position& p, color::type c, pieces::type t, int from, int to) {
        // XOR clears the from bit and sets the to bit in that one piece set only. Slot 0, the king
        // square, material and hashes stay stale until update_derived runs.
        p.bitboards[c].b[t] ^= bit(from) | bit(to);
    }
};

TEST_F(position_test, initial_position_and_its_derived_data) {
    position const p;
    EXPECT_EQ(p.c, color::white);
    EXPECT_EQ(p.castle[color::white], 3);
    EXPECT_EQ(p.castle[color::black], 3);
    EXPECT_EQ(p.can_en_passant, 0);
    // The start position is symmetric, so the terms from both sides' tables cancel to a zero
    // score.
    EXPECT_EQ(p.base_eval, score());
    EXPECT_EQ(p.material[color::white], p.material[color::black]);
    EXPECT_EQ(p.material[color::white], eval_values::initial_material);
    EXPECT_EQ(p.king_pos[color::white], sq("e1"));
    EXPECT_EQ(p.king_pos[color::black], sq("e8"));
    // Slot 0 holds all of a side's pieces, with bits 0 to 15 being ranks 1 and 2 for White. Slot 7
    // starts as rank 3 for White and rank 6 for Black, the squares the pawns attack.
    EXPECT_EQ(p.bitboards[color::white].b[0], 0xffffULL);
    EXPECT_EQ(p.bitboards[color::black].b[0], 0xffffULL << 48);
    EXPECT_EQ(p.bitboards[color::white].b[7], 0xffULL << 16);
    EXPECT_EQ(p.bitboards[color::black].b[7], 0xffULL << 40);
    EXPECT_EQ(p.bitboards[color::white].b[pieces::queen], bit(sq("d1")));
    EXPECT_EQ(p.bitboards[color::black].b[pieces::queen], bit(sq("d8")));
    EXPECT_NE(p.pawn_hash, 0u);
    EXPECT_TRUE(p.verify());
}

TEST_F(position_test, update_derived_follows_edited_piece_sets) {
    position p;
    relocate(p, color::white, pieces::pawn, sq("e2"), sq("e4"));
    relocate(p, color::white, pieces::king, sq("e1"), sq("e2"));
    p.bitboards[color::black].b[pieces::queen] = 0;  // a queen less for Black
    p.update_derived();
    EXPECT_TRUE(p.verify());
    EXPECT_EQ(p.king_pos[color::white], sq("e2"));
    EXPECT_EQ(p.material[color::white] - p.material[color::black],
              eval_values::material_values[pieces::queen]);
    // Removing Black's queen gives White a queen's worth of material and also drops Black's d8
    // table term, which counted against White. The pawn and the king each trade the table term of
    // their old square for that of the new one.
    score const expected_eval =
        eval_values::material_values[pieces::queen] + pst[color::white][pieces::pawn][sq("e4")] -
        pst[color::white][pieces::pawn][sq("e2")] + pst[color::white][pieces::king][sq("e2")] -
        pst[color::white][pieces::king][sq("e1")] + pst[color::black][pieces::queen][sq("d8")];
    EXPECT_EQ(p.base_eval, expected_eval);
    // The pawn now on e4 puts d5 and f5 into White's slot-7 set.
    EXPECT_EQ(p.bitboards[color::white].b[7] & (bit(sq("d5")) | bit(sq("f5"))),
              bit(sq("d5")) | bit(sq("f5")));
    // XOR removes the e2 pawn's key and adds the e4 one, in either order, so the hash matches the
    // start hash with those two keys toggled.
    EXPECT_EQ(p.pawn_hash, position().pawn_hash ^ get_pawn_structure_hash(color::white, sq("e2")) ^
                               get_pawn_structure_hash(color::white, sq("e4")));
}

TEST_F(position_test, verify_reports_the_first_stale_field) {
    // The unary plus turns each captureless lambda into a plain function pointer, so that the
    // braced list has a single element type. Each lambda spoils one derived field of a fresh start
    // position.
    for (auto spoil :
         {+[](position& p) { p.base_eval += score(1, 0); }, +[](position& p) { p.pawn_hash ^= 1; },
          +[](position& p) { p.material[color::black] = score(); },
          +[](position& p) { p.bitboards[color::white].b[0] ^= bit(sq("e4")); },
          +[](position& p) { p.bitboards[color::white].b[7] = 0; }}) {
        position p;
        spoil(p);
        EXPECT_FALSE(p.verify());
    }
}

TEST_F(position_test, null_move_and_occupancy) {
    position p;
    p.can_en_passant = static_cast<unsigned char>(sq("e3"));
    p.do_null_move();
    EXPECT_EQ(p.c, color::black);
    EXPECT_EQ(p.other(), color::white);
    p.do_null_move();
    EXPECT_EQ(p.c, color::white);
    // After two null moves White is to move again and the en-passant square set beforehand is in
    // place.
    EXPECT_EQ(p.can_en_passant, sq("e3"));

    EXPECT_TRUE(p.is_occupied_square(sq("a1")));
    EXPECT_TRUE(p.is_occupied_square(sq("h8")));
    EXPECT_FALSE(p.is_occupied_square(sq("e4")));
    // The mask covers ranks 2 and 3, and only the rank-2 pawns are occupied within it.
    EXPECT_EQ(p.get_occupancy(0xffULL << 8 | 0xffULL << 16), 0xffULL << 8);
    EXPECT_EQ(get_piece_on_square(p, color::white, sq("d1")), pieces::queen);
    EXPECT_EQ(get_piece_on_square(p, color::black, sq("d1")), pieces::none);
    EXPECT_EQ(get_piece_on_square(p, color::black, sq("e8")), pieces::king);
    EXPECT_EQ(get_piece_on_square(p, color::white, sq("e4")), pieces::none);
}

TEST_F(position_test, board_text) {
    // White's pieces are bold when standard input is a terminal; the layout is the same.
    std::string text = board_to_string(position());
    // Each escape is removed wherever it occurs, so the layout compares equal whether or not bold
    // was written.
    for (std::string const escape : {"\x1b[1m", "\x1b[0m"}) {
        for (size_t at; (at = text.find(escape)) != std::string::npos;) text.erase(at, escape.size());
    }
    EXPECT_EQ(text,
              " +-----------------+\n"
              "8| r n b q k b n r |\n"
              "7| p p p p p p p p |\n"
              "6| . . . . . . . . |\n"
              "5| . . . . . . . . |\n"
              "4| . . . . . . . . |\n"
              "3| . . . . . . . . |\n"
              "2| P P P P P P P P |\n"
              "1| R N B Q K B N R |\n"
              " +-----------------+\n"
              "   A B C D E F G H \n");
}

}  // namespace
