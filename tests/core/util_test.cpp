/*
 * Checks making and validating moves. Random games from several start positions apply generated
 * moves. After each move they compare every incrementally kept field, and the incrementally
 * updated hash, against a full recomputation. Targeted cases cover en passant, castling, loss of
 * castling rights and promotion. The validation tests build each move against one position and
 * test it against another, as a stored move would be. They require is_valid_move, do_is_valid_move
 * and validate_move to agree, and they show that validate_move compares the whole move, padding
 * included.
 */
#include "core/util.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/moves.hpp"
#include "core/zobrist.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::make_move;
using test_support::square_of;

// This uses the same numbering as the board tables, rank * 8 + file, so a1 is bit 0 and h8 is bit
// 63.
constexpr uint64_t bit_of(char const* square) { return 1ULL << ((square[1] - '1') * 8 + (square[0] - 'a')); }

// Every derived field equals its recomputation from the piece sets.
void expect_consistent(position const& p, std::string const& context) {
    // A failed ASSERT in this helper leaves only the helper, so the caller's loop keeps going and
    // its own ASSERTs decide whether it stops.
    ASSERT_TRUE(p.verify()) << context;
    // The copy, with its derived data rebuilt from the piece sets, is the reference. p itself
    // stays as the moves left it.
    position fresh = p;
    fresh.update_derived();
    // Both colours are compared, with all eight sets of each, plus the king squares and material.
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(p.bitboards[c].b[i], fresh.bitboards[c].b[i])
                << context << " colour " << c << " set " << i;
        }
        ASSERT_EQ(p.king_pos[c], fresh.king_pos[c]) << context;
        ASSERT_EQ(p.material[c], fresh.material[c]) << context;
    }
    // The evaluation base and pawn hash cover the whole position, so each is compared once.
    ASSERT_EQ(p.base_eval, fresh.base_eval) << context;
    ASSERT_EQ(p.pawn_hash, fresh.pawn_hash) << context;
}

class making_moves : public testing::Test {
protected:
    // The engine tables are set up before each test of this fixture and of move_validation, which
    // derives from it.
    void SetUp() override { test_support::init_engine_tables(); }

    // The position is taken by value, so tests keep the position from before the move for
    // comparison and get the changed copy back.
    static position after(position p, move const& m) {
        apply_move(p, m);
        return p;
    }
};

// Random games from several openings: after every move the incremental data
// must equal its recomputation and the incremental hash the full one.
TEST_F(making_moves, random_games_keep_derived_data_and_hash_exact) {
    // The starts are openings with castling rights on both sides, a position where both colours
    // have pawns one step from promoting, and a rook-and-pawn ending.
    char const* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    };
    // A fixed seed makes the games, and so any failure's context string, the same on every run.
    // The output sequence of std::mt19937 is fixed by the standard.
    std::mt19937 random(20240611);
    int played = 0;
    for (char const* fen : starts) {
        // This allows at most 5 starts * 40 games * 120 plies = 24,000 moves.
        for (int game = 0; game < 40; ++game) {
            position p = from_fen(fen);
            uint64_t hash = get_zobrist_hash(p);
            for (int ply = 0; ply < 120; ++ply) {
                move_info moves[max_moves];
                // calculate_moves writes from end onward and leaves end just past the last move.
                // The check map is built fresh for the current position each ply.
                move_info* end = moves;
                calculate_moves(p, end, check_map(p));
                // An empty list ends this game early.
                if (end == moves) break;
                move const m = moves[random() % static_cast<unsigned>(end - moves)].m;
                // The hash is updated from the position before the move. The comparison with
                // get_zobrist_hash of the position after the move then shows that both ways agree.
                hash = update_zobrist_hash(p, hash, m);
                apply_move(p, m);
                ++played;
                std::string const context =
                    std::string(fen) + " game " + std::to_string(game) + " ply " + std::to_string(ply);
                expect_consistent(p, context);
                ASSERT_EQ(hash, get_zobrist_hash(p)) << context;
                // After the move, the side not to move is the one that just moved. Its king must
                // not stand in check, so every generated move must have been legal.
                ASSERT_FALSE(detect_check(p, p.other())) << context;
            }
        }
    }
    // This is a floor on moves actually played, so games that end early cannot let the test pass
    // on too few moves.
    EXPECT_GT(played, 10000);
}

TEST_F(making_moves, en_passant_square_lives_one_move) {
    // A default position is the start position, as the e2-e4 double step shows.
    position p;
    p = after(p, make_move(p, "e2", "e4", move_flags::pawn_double_move));
    // The en passant square is e3, the square the pawn passed over. The next move clears it to 0,
    // whatever that move is.
    EXPECT_EQ(p.can_en_passant, square_of("e3"));
    p = after(p, make_move(p, "g8", "f6"));
    EXPECT_EQ(p.can_en_passant, 0);
}

TEST_F(making_moves, castling_moves_king_and_rook) {
    position const before = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    position const p = after(before, make_move(before, "e1", "g1", move_flags::castle));
    // Castling marks white as has_castled and leaves black's rights untouched.
    EXPECT_EQ(p.castle[color::white], castles::has_castled);
    EXPECT_EQ(p.castle[color::black], castles::kingside | castles::queenside);
    EXPECT_EQ(p.bitboards[color::white].b[pieces::rook], bit_of("a1") | bit_of("f1"));
    EXPECT_EQ(p.king_pos[color::white], static_cast<int>(square_of("g1")));
    score const change =
        pst[color::white][pieces::king][square_of("g1")] - pst[color::white][pieces::king][square_of("e1")] +
        pst[color::white][pieces::rook][square_of("f1")] - pst[color::white][pieces::rook][square_of("h1")];
    // base_eval changes by exactly the piece-square differences of the king's move e1-g1 and the
    // rook's move h1-f1.
    EXPECT_EQ(p.base_eval, before.base_eval + change);
    expect_consistent(p, "white castles king side");

    position const black = from_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    // On the queen side the black rook goes from a8 to d8, and h8 stays empty of it.
    position const q = after(black, make_move(black, "e8", "c8", move_flags::castle));
    EXPECT_EQ(q.castle[color::black], castles::has_castled);
    EXPECT_EQ(q.bitboards[color::black].b[pieces::rook], bit_of("d8") | bit_of("h8"));
    expect_consistent(q, "black castles queen side");
}

TEST_F(making_moves, rook_moves_and_captures_end_castling_rights) {
    position const p = from_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Rook h1 takes rook h8. Black loses the king side because its rook is gone, and white loses
    // it because its rook left h1. Each side keeps the queen side.
    position const taken = after(p, make_move(p, "h1", "h8"));
    EXPECT_EQ(taken.castle[color::black], castles::queenside);
    EXPECT_EQ(taken.castle[color::white], castles::queenside);
    position const moved = after(p, make_move(p, "a1", "a2"));
    EXPECT_EQ(moved.castle[color::white], castles::kingside);
    EXPECT_EQ(moved.castle[color::black], castles::kingside | castles::queenside);
    // Any king step clears both of white's rights.
    position const king = after(p, make_move(p, "e1", "d1"));
    EXPECT_EQ(king.castle[color::white], 0);
}

TEST_F(making_moves, en_passant_capture_removes_the_passed_pawn) {
    position const p = from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    // The capture lands on d6, but the captured pawn stood on d5. Black is left with only its
    // king.
    position const q = after(p, make_move(p, "e5", "d6", move_flags::enpassant));
    EXPECT_EQ(q.bitboards[color::black].b[pieces::pawn], 0U);
    EXPECT_EQ(q.bitboards[color::black].b[7], 0U);
    EXPECT_EQ(q.bitboards[color::white].b[pieces::pawn], bit_of("d6"));
    EXPECT_EQ(q.material[color::black],
              p.material[color::black] - eval_values::material_values[pieces::pawn]);
    // Three pawn keys change: the black pawn leaves d5, and the white pawn leaves e5 and arrives
    // on d6.
    EXPECT_EQ(q.pawn_hash, p.pawn_hash ^ get_pawn_structure_hash(color::black, square_of("d5")) ^
                               get_pawn_structure_hash(color::white, square_of("e5")) ^
                               get_pawn_structure_hash(color::white, square_of("d6")));
    expect_consistent(q, "en passant");
}

TEST_F(making_moves, promotion_to_a_knight) {
    position const p = from_fen("4k3/1P6/8/8/8/8/8/4K3 w - -");
    move m = make_move(p, "b7", "b8");
    // The promoted piece type travels in the flags, shifted left by promotion_shift.
    m.flags = static_cast<unsigned char>(pieces::knight << move_flags::promotion_shift);
    position const q = after(p, m);
    auto const& values = eval_values::material_values;
    EXPECT_EQ(q.material[color::white],
              p.material[color::white] + values[pieces::knight] - values[pieces::pawn]);
    // The pawn leaves the pawn structure and the knight does not join it, so only the b7 key is
    // removed.
    EXPECT_EQ(q.pawn_hash, p.pawn_hash ^ get_pawn_structure_hash(color::white, square_of("b7")));
    EXPECT_EQ(q.bitboards[color::white].b[pieces::knight], bit_of("b8"));
    expect_consistent(q, "promotion");
}

// This has the same setup as making_moves, under a separate name for the validation tests.
class move_validation : public making_moves {};

// Each case's FEN is the position the move is tested in, while m may have been made in another
// position, as a move kept from an earlier search would be.
TEST_F(move_validation, stored_moves_checked_against_the_position) {
    position const start;
    // Both moves come from the start position and are reused where a black knight now stands on
    // the path or the target.
    move const double_step = make_move(start, "e2", "e4", move_flags::pawn_double_move);
    move const knight = make_move(start, "g1", "f3");
    struct validity_case {
        char const* what;
        char const* fen;
        move m;
        bool valid;
    } const cases[] = {
        {"a knight on no line, target empty", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", knight,
         true},
        {"a double step over an occupied square", "r1bqkbnr/pppppppp/8/8/8/4n3/PPPPPPPP/RNBQKBNR w KQkq -",
         double_step, false},
        {"a double step onto an occupied square", "r1bqkbnr/pppppppp/8/8/4n3/8/PPPPPPPP/RNBQKBNR w KQkq -",
         double_step, false},
        {"a knight whose target now holds a piece", "r1bqkbnr/pppppppp/8/8/8/5n2/PPPPPPPP/RNBQKBNR w KQkq -",
         knight, false},
        {"a slider whose path is now blocked", "4k3/8/8/8/8/8/8/R2NK3 w - -",
         make_move(from_fen("4k3/8/8/8/8/8/8/R3K3 w - -"), "a1", "e1"), false},
        {"a pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - -",
         make_move(from_fen("4k3/8/8/8/8/8/4N3/4K3 w - -"), "e2", "f4"), false},
        {"a king move next to the enemy king", "8/8/8/8/8/3k4/8/4K3 w - -",
         make_move(from_fen("4k3/8/8/8/8/8/8/4K3 w - -"), "e1", "e2"), false},
        {"castling through an attacked square", "3rk3/8/8/8/8/8/8/R3K2R w KQ -",
         make_move(from_fen("4k3/8/8/8/8/8/8/R3K2R w KQ -"), "e1", "c1", move_flags::castle), false},
        {"castling with the rook gone", "4k3/8/8/8/8/8/8/4K2R w KQ -",
         make_move(from_fen("4k3/8/8/8/8/8/8/R3K2R w KQ -"), "e1", "c1", move_flags::castle), false},
        {"castling king side", "4k3/8/8/8/8/8/8/R3K2R w KQ -",
         make_move(from_fen("4k3/8/8/8/8/8/8/R3K2R w KQ -"), "e1", "g1", move_flags::castle), true},
        {"en passant without its square", "4k3/8/8/3pP3/8/8/8/4K3 w - -",
         make_move(from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6"), "e5", "d6", move_flags::enpassant), false},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
         make_move(from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6"), "e5", "d6", move_flags::enpassant), true},
        {"a piece of another type on the source", "4k3/8/8/8/8/8/8/B3K3 w - -",
         make_move(from_fen("4k3/8/8/8/8/8/8/R3K3 w - -"), "a1", "a5"), false},
        {"the other colour's pawn step, backwards", "4k3/8/8/8/8/3P4/8/4K3 w - -",
         make_move(from_fen("4k3/8/8/8/8/3p4/8/4K3 b - -"), "d3", "d2"), false},
        {"the other colour's pawn capture, backwards", "4k3/8/8/4P3/3p4/8/8/4K3 w - -",
         make_move(from_fen("4k3/8/8/4p3/3P4/8/8/4K3 b - -"), "e5", "d4"), false},
        {"double check, not the king", "4r1k1/8/8/8/8/3n4/8/R3K3 w - -",
         make_move(from_fen("4r1k1/8/8/8/8/3n4/8/R3K3 w - -"), "a1", "a2"), false},
    };
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        // The check map comes from the tested position, not the one the move was made in.
        check_map const check(p);
        // All three validators must give the same answer.
        EXPECT_EQ(is_valid_move(p, c.m, check), c.valid) << c.what;
        EXPECT_EQ(do_is_valid_move(p, c.m, check), c.valid) << c.what;
        EXPECT_EQ(validate_move(p, c.m), c.valid) << c.what;
    }
}

// A table entry torn between two stores can pair the flags, piece and source of one move with the
// target and captured piece of another. No such mixture may pass as legal: each of these moves has
// a piece on its source and a target it may enter, but a shape that its piece cannot make there.
TEST_F(move_validation, moves_of_a_shape_their_piece_cannot_make_are_refused) {
    constexpr char const* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    constexpr char const* kings = "4k3/8/8/8/8/8/8/4K3 w - -";
    // Builds the flags byte for a promotion to the given piece, as in the promotion test.
    auto promotion = [](pieces::type piece) {
        return static_cast<unsigned char>(piece << move_flags::promotion_shift);
    };
    struct shape_case {
        char const* what;
        char const* fen;
        char const* from;
        char const* to;
        unsigned char flags;
    } const cases[] = {
        {"a knight's leap to no knight square", start, "g1", "e4", 0},
        {"a pawn's diagonal step onto an empty square", start, "e2", "f3", 0},
        {"a pawn's capture from afar without promoting", start, "e2", "d8", 0},
        {"a king's leap", kings, "e1", "h5", 0},
        {"the castling flag on a king step", "4k3/8/8/8/8/8/8/4K2R w K -", "e1", "e2", move_flags::castle},
        {"the castling flag on a king leap to the wrong square", "4k3/8/8/8/8/8/8/4K2R w K -", "e1", "b1",
         move_flags::castle},
        {"the castling flag on a rook move", "4k3/8/8/8/8/8/8/R3K3 w Q -", "a1", "a5", move_flags::castle},
        {"the double-step flag on a king step", kings, "e1", "e2", move_flags::pawn_double_move},
        {"a move without a piece", kings, "a3", "a4", 0},
        {"a pawn taking straight ahead", "4k3/8/8/4p3/4P3/8/8/4K3 w - -", "e4", "e5", 0},
        {"a double step without its flag", start, "e2", "e4", 0},
        {"a single step with the double-step flag", start, "e2", "e3", move_flags::pawn_double_move},
        {"a double step from beyond the start rank", "4k3/8/8/8/8/4P3/8/4K3 w - -", "e3", "e5",
         move_flags::pawn_double_move},
        {"black: a double step from beyond the start rank", "4k3/8/4p3/8/8/8/8/4K3 b - -", "e6", "e4",
         move_flags::pawn_double_move},
        {"a promotion short of the last rank", start, "e2", "e3", promotion(pieces::queen)},
        {"a step onto the last rank without promoting", "4k3/6P1/8/8/8/8/8/4K3 w - -", "g7", "g8", 0},
        {"a capture onto the last rank without promoting", "4k2r/6P1/8/8/8/8/8/4K3 w - -", "g7", "h8", 0},
        {"a promotion to a king", "4k3/6P1/8/8/8/8/8/4K3 w - -", "g7", "g8", promotion(pieces::king)},
        {"a promotion to a pawn", "4k3/6P1/8/8/8/8/8/4K3 w - -", "g7", "g8", promotion(pieces::pawn)},
        {"black: a promotion short of the last rank", "4k3/8/8/8/8/2p5/8/4K3 b - -", "c3", "c2",
         promotion(pieces::queen)},
        {"black: a step onto the last rank without promoting", "4k3/8/8/8/8/8/2p5/4K3 b - -", "c2", "c1", 0},
        {"en passant from a distant file", "4k3/8/8/P2pP3/8/8/8/4K3 w - d6", "a5", "d6",
         move_flags::enpassant},
        {"en passant onto another square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "f6",
         move_flags::enpassant},
    };
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        // The move is made against the tested position itself, so its piece and captured piece
        // match that position. Only the shape of the move is wrong.
        move const m = make_move(p, c.from, c.to, c.flags);
        check_map const check(p);
        EXPECT_FALSE(do_is_valid_move(p, m, check)) << c.what;
        EXPECT_FALSE(is_valid_move(p, m, check)) << c.what;
        EXPECT_FALSE(validate_move(p, m)) << c.what;
    }
}

// A stored en-passant capture is refused when the captured pawn was all that
// shielded the king from an enemy bishop or queen.
TEST_F(move_validation, en_passant_that_opens_a_diagonal) {
    // In each case the king lies on a diagonal through the captured pawn's square. Removing that
    // pawn exposes the king to a bishop or queen unless another piece stands between them, and the
    // three valid cases have such a piece.
    struct diagonal_case {
        char const* what;
        char const* fen;
        char const* from;
        char const* to;
        bool valid;
    } const cases[] = {
        {"white, bishop behind the pawn", "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6", "c5", "d6", false},
        {"white, queen behind the pawn", "8/5qk1/8/2Pp4/8/1K6/8/8 w - d6", "c5", "d6", false},
        {"white, the other diagonal", "8/1b4k1/8/3pP3/8/5K2/8/8 w - d6", "e5", "d6", false},
        {"white, king above the pawn and next to it", "8/8/2K5/2Pp4/8/5b2/8/6k1 w - d6", "c5", "d6", false},
        {"black, bishop behind the pawn", "8/8/1k6/8/2pP4/8/5B2/6K1 b - d3", "c4", "d3", false},
        {"black, queen behind the pawn", "8/8/5k2/8/3Pp3/8/1Q6/K7 b - d3", "e4", "d3", false},
        {"the checking pawn shields a bishop", "4k3/8/4b3/2Pp4/2K5/8/8/8 w - d6", "c5", "d6", false},
        {"an own piece blocks the diagonal", "8/5bk1/8/2Pp4/2N5/1K6/8/8 w - d6", "c5", "d6", true},
        {"an enemy piece blocks the diagonal", "8/5bk1/4n3/2Pp4/8/1K6/8/8 w - d6", "c5", "d6", true},
        {"black, an own piece blocks the queen", "8/8/1k6/2n5/2pP4/8/5Q2/6K1 b - d3", "c4", "d3", true},
    };
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        // The en passant flag is set by hand, so the target square alone decides what is captured.
        move const m = make_move(p, c.from, c.to, move_flags::enpassant);
        check_map const check(p);
        // Here only do_is_valid_move and validate_move are held to each case; is_valid_move is not
        // called.
        EXPECT_EQ(do_is_valid_move(p, m, check), c.valid) << c.what;
        EXPECT_EQ(validate_move(p, m), c.valid) << c.what;
    }
}

TEST_F(move_validation, validate_move_compares_whole_moves) {
    position const p = from_fen("4k3/1P6/8/8/8/8/8/4K3 w - -");
    move queen = make_move(p, "b7", "b8");
    queen.flags = static_cast<unsigned char>(pieces::queen << move_flags::promotion_shift);
    // Promotions to queen and to rook are both accepted for the same pawn step.
    EXPECT_TRUE(validate_move(p, queen));
    move rook = queen;
    rook.flags = static_cast<unsigned char>(pieces::rook << move_flags::promotion_shift);
    EXPECT_TRUE(validate_move(p, rook));
    move plain = queen;
    plain.flags = 0;
    // The same squares without a promotion piece are refused.
    EXPECT_FALSE(validate_move(p, plain));
    move padded = queen;
    padded.padding[0] = 1;
    // A move that differs only in a padding byte is refused.
    EXPECT_FALSE(validate_move(p, padded));

    position const start;
    move step = make_move(start, "e2", "e4", move_flags::pawn_double_move);
    EXPECT_TRUE(validate_move(start, step));
    step.flags = 0;
    // The double step needs its flag: with the flags cleared, the same squares are refused, and so
    // is a zero-initialised move.
    EXPECT_FALSE(validate_move(start, step));
    EXPECT_FALSE(validate_move(start, move{}));
}

}  // namespace
