/*
 * Tests the move-text reader on a table of positions and inputs, checking either the long
 * algebraic move it finds or the error text from move_text_error; a failed read must leave the
 * move untouched. The tests also check the diagnostic string the reader fills in, and the padded,
 * plain and long algebraic writers against fixed expectations. Round trips then confirm that every
 * legal move's long algebraic and SAN text reads back to the same move, and that move_to_san adds
 * file, rank or full-square disambiguation only when another piece can reach the target.
 */
#include "core/notation.hpp"

#include <gtest/gtest.h>

#include "core/moves.hpp"
#include "core/util.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::init_engine_tables;

constexpr char const* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr char const* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
constexpr char const* castling_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
constexpr char const* bare_kings = "4k3/8/8/8/8/8/8/4K3 w - -";
constexpr char const* promotion = "8/4P1k1/8/8/8/8/8/4K3 w - -";
constexpr char const* promotion_capture = "3r4/4P1k1/8/8/8/8/8/4K3 w - -";
constexpr char const* pawn_capture = "4k3/8/8/3p4/4P3/8/8/4K3 w - -";
constexpr char const* en_passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
constexpr char const* two_knights = "4k3/8/8/8/8/8/7N/4K1N1 w - -";

// The expected error texts are compared verbatim with move_text_error, spelling included.
constexpr char const* not_valid = "Illegal move (not valid)";
constexpr char const* ambiguous = "Illegal move (ambigious)";
constexpr char const* unknown = "Error (unknown command)";

// The move that the text names, or the test fails.
move parsed(char const* fen, char const* text) {
    // Because EXPECT_EQ does not stop the test, a failed read still returns the zero-initialized
    // move. The caller's own comparison then fails as well.
    position const p = from_fen(fen);
    move m{};
    std::string diagnostic;
    move_text_status const status = read_move_text(p, text, m, diagnostic);
    EXPECT_EQ(status, move_text_status::found) << fen << " " << text << ": " << move_text_error(status);
    return m;
}

struct parse_case {
    char const* fen;
    char const* text;
    // For a found move this is the long algebraic text, for example "e7e8q" for "e8=Q". Otherwise
    // it is the exact error text.
    char const* result;  // long algebraic of the move found, or the error text
};

// The cases show these rules: "e2-" is ambiguous because both e2e3 and e2e4 match; any leading or
// trailing space or a doubled separator is unknown; lowercase "o-o" is unknown, while "O-O" parses
// but is not valid from the start position. A promotion without a piece is ambiguous because four
// moves match.
TEST(ReadMoveText, FindsTheMoveOrGivesTheReason) {
    parse_case const cases[] = {
        {start, "e4", "e2e4"},
        {start, "e2e4", "e2e4"},
        {start, "e2-e4", "e2e4"},
        {start, "e2:e4", "e2e4"},
        {start, "Pe4", "e2e4"},
        {start, "Pe2e4", "e2e4"},
        {start, "e4+", "e2e4"},
        {start, "e4#", "e2e4"},
        {start, "Ngf3", "g1f3"},
        {start, "N1f3", "g1f3"},
        {start, "Ng1f3", "g1f3"},
        {start, "Ng1-f3", "g1f3"},
        {start, "Nf3", "g1f3"},
        {start, "Nf3+", "g1f3"},
        {start, "g1f3", "g1f3"},
        {start, "e5", not_valid},
        {start, "e2xe4", not_valid},
        {start, "e4+#", unknown},
        {start, "e2-", ambiguous},
        {start, "", unknown},
        {start, "N", unknown},
        {start, "e2--e4", unknown},
        {start, "e2x-e4", unknown},
        {start, "e2e4 ", unknown},
        {start, " e2e4", unknown},
        {start, "e9", unknown},
        {start, "e2e4e5", unknown},
        {start, "e2e45", unknown},
        {start, "o-o", unknown},
        {start, "O-O", not_valid},
        {castling, "O-O", "e1g1"},
        {castling, "0-0", "e1g1"},
        {castling, "O-O+", "e1g1"},
        {castling, "e1g1", "e1g1"},
        {castling, "Ke1g1", "e1g1"},
        {castling, "O-O-O", "e1c1"},
        {castling, "0-0-0#", "e1c1"},
        {castling_black, "O-O", "e8g8"},
        {castling_black, "O-O-O", "e8c8"},
        {bare_kings, "0-0", not_valid},
        {promotion, "e7e8q", "e7e8q"},
        {promotion, "e7e8Q", "e7e8q"},
        {promotion, "e8=Q", "e7e8q"},
        {promotion, "e8Q", "e7e8q"},
        {promotion, "e7e8=Q", "e7e8q"},
        {promotion, "e7-e8=Q+", "e7e8q"},
        {promotion, "e7e8b", "e7e8b"},
        {promotion, "e8=b", "e7e8b"},
        {promotion, "e8B", "e7e8b"},
        {promotion, "e8=N", "e7e8n"},
        {promotion, "e7e8r", "e7e8r"},
        {promotion, "e7e8", ambiguous},
        {promotion, "e8", ambiguous},
        {promotion, "Pe7e8Q", unknown},
        {promotion, "Ke8=Q", unknown},
        {promotion_capture, "exd8=N", "e7d8n"},
        {promotion_capture, "ed8b", unknown},  // four characters: the "b" is a second target file
        {promotion_capture, "exd8=b", "e7d8b"},
        {pawn_capture, "exd5", "e4d5"},
        {pawn_capture, "exd", "e4d5"},
        {pawn_capture, "ed", "e4d5"},
        {pawn_capture, "e4xd5", "e4d5"},
        {pawn_capture, "e4:d5", "e4d5"},
        {pawn_capture, "e5", "e4e5"},
        {en_passant, "exd6", "e5d6"},
        {en_passant, "exd", "e5d6"},
        {two_knights, "Nf3", ambiguous},
        {two_knights, "Ngf3", "g1f3"},
        {two_knights, "Nhf3", "h2f3"},
        {two_knights, "N2f3", "h2f3"},
        {two_knights, "Nh2-f3", "h2f3"},
    };
    for (parse_case const& c : cases) {
        position const p = from_fen(c.fen);
        move const untouched{};
        move m = untouched;
        std::string diagnostic;
        move_text_status const status = read_move_text(p, c.text, m, diagnostic);
        if (status == move_text_status::found) {
            EXPECT_EQ(move_to_long_algebraic(m), c.result) << c.fen << " " << c.text;
            EXPECT_TRUE(validate_move(p, m)) << c.text;
        } else {
            // The status is mapped to its error text and compared with the expected string.
            EXPECT_EQ(move_text_error(status), std::string(c.result)) << c.fen << " \"" << c.text << "\"";
            EXPECT_EQ(m, untouched) << c.text;
        }
    }
}

// The diagnostic starts as "stale" so that rows expecting "" show it is cleared on success, on
// unknown text and on an impossible castle. Ranks in the "Parsed:" lines are zero-based: "e2xe4"
// prints source_rank=1 target_rank=3. An ambiguous move lists each candidate as a newline followed
// by its eight-wide padded text.
TEST(ReadMoveText, ExplainsAFailedMatch) {
    struct row {
        char const* fen;
        char const* text;
        char const* diagnostic;
    };
    row const rows[] = {
        {start, "e5", "Parsed: target_file=e target_rank=4 capture=0"},
        {start, "e2xe4", "Parsed: source_file=e source_rank=1 target_file=e target_rank=3 capture=1"},
        {promotion, "d8=Q", "Parsed: target_file=d target_rank=7 promotion=5\n capture=0"},
        {promotion, "e8", "Candiates:\n e7-e8=Q\n e7-e8=R\n e7-e8=B\n e7-e8=N"},
        {start, "e2-", "Candiates:\n e2-e4  \n e2-e3  "},
        {start, "e4", ""},
        {start, "e9", ""},
        {castling, "O-O-O+", ""},
        {bare_kings, "O-O", ""},
    };
    for (row const& r : rows) {
        position const p = from_fen(r.fen);
        move m{};
        std::string diagnostic = "stale";
        read_move_text(p, r.text, m, diagnostic);
        EXPECT_EQ(diagnostic, r.diagnostic) << r.text;
    }
}

struct text_case {
    char const* fen;
    char const* move;
    // Eight-character text from move_to_string(m, true); pawn moves and castles are right-aligned
    // with spaces.
    char const* padded;
    // The same text from move_to_string(m, false), without padding.
    char const* plain;
    char const* long_algebraic;
};

// Padded text is always eight wide. A pawn move gets a leading space where the piece letter would
// be, a non-promotion gets two trailing spaces, and "O-O" gets three leading spaces, as in "   O-O
// ".
TEST(MoveText, EngineTextAndLongAlgebraic) {
    text_case const cases[] = {
        {start, "e4", " e2-e4  ", "e2-e4", "e2e4"},
        {start, "Nf3", "Ng1-f3  ", "Ng1-f3", "g1f3"},
        {castling, "O-O", "   O-O  ", "O-O", "e1g1"},
        {castling, "O-O-O", " O-O-O  ", "O-O-O", "e1c1"},
        {castling_black, "O-O-O", " O-O-O  ", "O-O-O", "e8c8"},
        {castling, "Rxa8", "Ra1xa8  ", "Ra1xa8", "a1a8"},
        {promotion_capture, "exd8=Q", " e7xd8=Q", "e7xd8=Q", "e7d8q"},
        {promotion_capture, "e8=N", " e7-e8=N", "e7-e8=N", "e7e8n"},
        {pawn_capture, "exd5", " e4xd5  ", "e4xd5", "e4d5"},
        {"4k3/8/8/8/8/8/4p3/4K3 w - -", "Kxe2", "Ke1xe2  ", "Ke1xe2", "e1e2"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "axb8=N", " a7xb8=N", "a7xb8=N", "a7b8n"},
    };
    for (text_case const& c : cases) {
        move const m = parsed(c.fen, c.move);
        EXPECT_EQ(move_to_string(m, true), c.padded) << c.move;
        EXPECT_EQ(move_to_string(m, false), c.plain) << c.move;
        EXPECT_EQ(move_to_long_algebraic(m), c.long_algebraic) << c.move;
    }
}

// For every legal move in several positions, the padded text must be eight characters. Both the
// long algebraic text and the SAN text must parse back to exactly the generated move.
TEST(MoveText, EveryPaddedTextIsEightWideAndReadsBack) {
    char const* const fens[] = {start, castling, promotion_capture, en_passant,
                                "4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6"};
    for (char const* fen : fens) {
        position const p = from_fen(fen);
        // Unlike the fuzz test, this buffer holds exactly max_moves.
        move_info moves[max_moves] = {};
        move_info* end = moves;
        calculate_moves(p, end, check_map(p));
        for (move_info const* it = moves; it != end; ++it) {
            std::string const padded = move_to_string(it->m, true);
            EXPECT_EQ(padded.size(), 8u) << padded;
            // Each writer's text names the same move again.
            for (std::string const& text : {move_to_long_algebraic(it->m), move_to_san(p, it->m)}) {
                EXPECT_EQ(parsed(fen, text.c_str()), it->m) << fen << " " << text;
            }
        }
    }
}

// The input move text may be disambiguated more than needed; the expected value is the minimal
// SAN. With rooks on a1 and h1 and the king on e1, only a1 has an open line to d1, so "Rad1" is
// written "Rd1". Three knights on e1, g1 and e5 force "Ne1f3", while the e5 knight needs only
// "N5f3".
TEST(MoveToSan, NamesEachMoveByItsRules) {
    struct row {
        char const* fen;
        char const* move;
        char const* san;
    };
    row const rows[] = {
        // A knight told apart by its file, by its rank, or by both.
        {"2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "Ngf3", "Ngf3"},
        {"2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "N1f3", "Ngf3"},
        {"2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1", "Ne1f3", "N1f3"},
        {"2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1", "N1f3", "N1f3"},
        {"2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne1f3", "Ne1f3"},
        {"2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne5f3", "N5f3"},
        // Sliders count only the pieces whose line to the target is open.
        {"4k3/8/8/8/8/8/4K3/R6R w - -", "Rad1", "Rad1"},
        {"4k3/8/8/8/8/8/4K3/R6R w - -", "Rhd1", "Rhd1"},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", "Rad1", "Rd1"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - -", "Ra1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - -", "Ra5a3", "R5a3"},
        {"4k3/8/8/8/8/8/8/1B1BK3 w - -", "Bbc2", "Bbc2"},
        {"4k3/8/8/8/8/2p5/8/Q1Q1K3 w - -", "Qa1xc3", "Qaxc3"},
        {"4k3/8/8/8/8/2p5/8/Q1Q1K3 w - -", "Qc1xc3", "Qcxc3"},
        {"4k3/8/8/8/8/8/4p3/4K3 w - -", "Kxe2", "Kxe2"},
        {castling, "O-O", "O-O"},
        {castling, "O-O-O", "O-O-O"},
        // Pawns: the target rank only when two enemy pieces on that file are within reach.
        {start, "e4", "e4"},
        {pawn_capture, "exd5", "exd"},
        {"4k3/8/8/3p4/4P3/3p4/2P5/4K3 w - -", "exd5", "exd5"},
        {"4k3/8/8/3p4/4P3/3p4/2P5/4K3 w - -", "cxd3", "cxd3"},
        {en_passant, "exd6", "exd"},
        {promotion_capture, "e8=Q", "e8=Q"},
        {promotion_capture, "exd8=N", "exd=N"},
    };
    // The move is found from r.move and then rewritten by move_to_san; the result must equal r.san
    // rather than the input text.
    for (row const& r : rows) {
        position const p = from_fen(r.fen);
        EXPECT_EQ(move_to_san(p, parsed(r.fen, r.move)), r.san) << r.fen << " " << r.move;
    }
}

}  // namespace
