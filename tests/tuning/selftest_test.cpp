/*
 * Checks the engine's self-test steps. mirrored_fen must give a colour-flipped position that
 * evaluates the same. The fixed checks must pass, and failing checks must end the process with the
 * texts they name. test_move_generation compares sorted move lists. The two position-file steps
 * read a file at test_positions_path, which a scratch directory of its own keeps apart for each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "support/board_setup.hpp"
#include "tuning/scratch_directory.hpp"
#include "tuning/selftest_steps.hpp"
#include "tuning/tweak.hpp"

namespace {

// Quiet positions, tactical ones, en-passant squares for both sides, a side in
// check, castling rights on one wing: what games leave in the file.
std::vector<std::string> const sample_positions = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
    "rnbqkbnr/pppp1ppp/8/8/1p1P4/8/PPP1PPPP/RNBQKBNR b Kq b3",
    "4k3/8/8/8/8/8/4q3/4K3 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/1b1P4/2NB1N2/PP3PPP/R1BQK2R b KQ -",
};

class self_test_steps : public test_support::scratch_directory {
protected:
    void SetUp() override {
        scratch_directory::SetUp();
        // Evaluation uses the pawn hash table, so it is set up before any step evaluates a
        // position.
        pawn_hash_table.init(1);
    }
};

TEST(mirrored_fen, exchanges_colours_ranks_and_en_passant_rank) {
    // Ranks are reversed and piece letters change case. "w" becomes "B" and "b" becomes "w",
    // castling letters swap case, and the en-passant rank goes from 6 to 3 or from 3 to 6: d6
    // becomes d3.
    struct {
        char const* fen;
        char const* mirrored;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR B kqKQ -"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/8/3Pp3/8/8/4K3 B - d3"},
        {"4k3/8/8/8/1pP5/8/8/4K3 b K c3", "4k3/8/8/1Pp5/8/8/8/4K3 w k c6"},
        {"4k3/8/8/8/Pp6/8/8/4K3 b q a3", "4k3/8/8/pP6/8/8/8/4K3 w Q a6"},
        // Mirrored twice gives back the position (with capital letters the reader takes).
        {"4k3/8/8/pP6/8/8/8/4K3 w Q a6", "4k3/8/8/8/Pp6/8/8/4K3 B q a3"},
    };
    for (auto const& c : cases) EXPECT_EQ(mirrored_fen(c.fen), c.mirrored) << c.fen;
}

TEST(mirrored_fen, reads_back_as_the_colour_flipped_position) {
    test_support::init_engine_tables();
    pawn_hash_table.init(1);
    for (std::string const& fen : sample_positions) {
        position const p = test_support::from_fen(fen);
        position const q = test_support::from_fen(mirrored_fen(fen));
        // Flipping colours must swap the side to move and the material, and negate the base
        // evaluation; evaluate_full must give the same score for both.
        EXPECT_NE(p.c, q.c) << fen;
        EXPECT_EQ(p.material[color::white], q.material[color::black]) << fen;
        EXPECT_EQ(q.base_eval, -p.base_eval) << fen;
        EXPECT_EQ(evaluate_full(p), evaluate_full(q)) << fen;
        EXPECT_EQ(p.can_en_passant == 0, q.can_en_passant == 0) << fen;
        if (p.can_en_passant) {
            // XOR with 56 flips the upper three bits of a 0–63 square, turning row r into row 7 -
            // r with the same file: 43 becomes 19.
            EXPECT_EQ(q.can_en_passant, p.can_en_passant ^ 56) << fen;
        }
    }
}

// These checks end the process on failure (see the death tests below), so passing means each one
// returns.
TEST(self_test_checks, fixed_checks_pass) {
    test_support::init_engine_tables();
    pawn_hash_table.init(1);
    check_popcount();
    check_bitscan();
    check_see();
    check_disambiguation();
    test_pst();
}

TEST(self_test_checks_death_test, knight_table_differing_from_its_mirror_image_names_the_squares) {
    test_support::init_engine_tables();
    EXPECT_DEATH(
        {
            // b1 and b8 stay alike, so only the left-right mirror g1 differs.
            pst[color::white][pieces::knight][1] += score(3, 0);
            pst[color::black][pieces::knight][57] += score(3, 0);
            test_pst();
        },
        "PST not symmetric for piece 2, squares 1 and 6: .*\nSelf test failed\n");
}

TEST(self_test_checks_death_test, wrong_san_is_reported_with_both_texts) {
    test_support::init_engine_tables();
    EXPECT_DEATH(
        do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k3N1 w - -", "N1f3", "N1f3"),
        "Could not obtain SAN of move.\nActual: Ngf3\nExpected: N1f3\nFen: 2K5/8/8/4N3/8/8/8/2k3N1 w - -\n");
}

TEST(self_test_checks_death_test, unreadable_fen_or_move_ends_the_test) {
    test_support::init_engine_tables();
    EXPECT_DEATH(do_check_disambiguation("2K5/8/8 w", "Nf3", "Nf3"),
                 "Could not parse fen: String too short to be a legal FEN.\nFen: 2K5/8/8 w\n");
    // The move reader's report goes where the edition sends it: both streams are watched.
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k3N1 w - -", "Nb3", "Nb3");
        },
        "Illegal move \\(not valid\\): Nb3\n");
}

TEST(self_test_checks, move_generation_compares_sorted_move_texts) {
    test_support::init_engine_tables();
    // Castling before pawn moves before pieces: the order of the padded texts.
    EXPECT_TRUE(test_move_generation("4k3/8/8/8/8/8/7P/4K2R w K -",
                                     "O-O h2-h3 h2-h4 Ke1-d1 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-f2 Rh1-f1 Rh1-g1"));

    testing::internal::CaptureStderr();
    // Five king moves exist but the reference lists one, so the call returns false and prints both
    // lists.
    EXPECT_FALSE(test_move_generation("4k3/8/8/8/8/8/8/4K3 w - -", "Ke1-d1"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Move mismatch!\n"
              "Fen: 4k3/8/8/8/8/8/8/4K3 w - -\n"
              "Reference: Ke1-d1\n"
              "Actual:    Ke1-d1 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-f2\n");

    testing::internal::CaptureStderr();
    // Unlike do_check_disambiguation, an unreadable FEN here returns false instead of ending the
    // process.
    EXPECT_FALSE(test_move_generation("9/8 w - -", ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not parse fen: Invalid character in a row.\nFen: 9/8 w - -\n");
}

TEST_F(self_test_steps, without_a_position_file_nothing_is_checked) {
    // The scratch directory holds no position file, so neither step has anything to check and the
    // largest difference stays 0.
    process_test_positions();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(test_lazy_eval());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Max positional score difference: 0\n");
}

TEST_F(self_test_steps, sample_positions_pass) {
    write_lines(test_positions_path, sample_positions);
    // Standard error is captured across both steps and must stay empty for valid positions.
    testing::internal::CaptureStderr();
    process_test_positions();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(test_lazy_eval());
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string const prefix = "Max positional score difference: ";
    ASSERT_EQ(out.rfind(prefix, 0), 0U) << out;
    EXPECT_GT(std::stoi(out.substr(prefix.size())), 0) << out;
}

TEST_F(self_test_steps, unreadable_position_fails_both_file_checks) {
    // The second position has no kings, so the reader rejects it.
    write_lines(test_positions_path, {sample_positions[0], "rnbqkbnr/pppppppp w KQkq -"});
    EXPECT_DEATH(process_test_positions(),
                 "Could not parse fen: Position needs to include exactly one white king.\n"
                 "Fen: rnbqkbnr/pppppppp w KQkq -\n");
    // test_lazy_eval reports the same unreadable position but returns false, and it writes nothing
    // on standard output.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(test_lazy_eval());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not parse fen: Position needs to include exactly one white king.\n"
              "Fen: rnbqkbnr/pppppppp w KQkq -\n");
}

}  // namespace
