/*
 * Tests FEN reading and writing without the clock fields. It checks the default position against
 * the start string, round trips with their normalised forms, the exact reason given for each
 * rejected string, and en-passant squares that a double step leaves or that an occupied square
 * drops. parse_fen_noclock reports failure by returning false and, when given an error string,
 * fills in a reason. A failed parse must leave the target position exactly as it was.
 */
#include "core/fen.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "core/moves.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::init_engine_tables;

constexpr char const* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The FEN text alone is not enough. Cached state is compared too: evaluation, material, pawn hash,
// bitboards, king squares and castling. A parse that writes the right text but leaves any of these
// stale still fails.
bool same_position(position const& a, position const& b) {
    return position_to_fen_noclock(a) == position_to_fen_noclock(b) && a.base_eval == b.base_eval &&
           a.material[0] == b.material[0] && a.material[1] == b.material[1] && a.pawn_hash == b.pawn_hash &&
           std::memcmp(a.bitboards, b.bitboards, sizeof a.bitboards) == 0 &&
           std::memcmp(a.king_pos, b.king_pos, sizeof a.king_pos) == 0 && a.castle[0] == b.castle[0] &&
           a.castle[1] == b.castle[1];
}

TEST(Fen, InitialPositionIsTheDefaultPosition) {
    init_engine_tables();
    position p;
    EXPECT_EQ(position_to_fen_noclock(p), start_fen);
    // from_fen is given clock fields that the start string lacks. Both forms must yield the same
    // position and the same Zobrist hash.
    position q = from_fen(std::string(start_fen) + " 0 1");
    EXPECT_TRUE(same_position(p, q));
    EXPECT_EQ(get_zobrist_hash(p), get_zobrist_hash(q));
}

// Read, then written back: the four fields as given, or normalised as the second column shows.
TEST(Fen, ReadAndWrittenBack) {
    struct row {
        char const* fen;
        // A null written field means the string must come back unchanged.
        char const* written;
    };
    row const rows[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", nullptr},
        {"4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6", nullptr},
        {"rnbqk2r/1p3pp1/3bpn2/p2pN2p/P1Pp4/4P3/1P1BBPPP/RN1Q1RK1 b kq c3", nullptr},
        {"3k4/8/8/q2pP2K/8/8/8/8 w - d6", nullptr},
        // Clock fields are dropped; any order of castling letters gives the same rights.
        {"r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KqQk - 3 17", "r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KQkq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R W qkQK -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        {"4k3/8/8/8/8/8/8/4K3 B - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
        // A capital file letter; an en-passant square is kept even when nothing can capture.
        {"4k3/8/8/8/4P3/8/8/4K3 b - E3", "4k3/8/8/8/4P3/8/8/4K3 b - e3"},
        // The last row needs neither its full length nor a closing slash; missing rows are empty.
        {"4k3/8/8/8/8/8/8/4K w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"4k3/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/4K3/8 w - -"},
        {"4k3/8/8/8/8/8/8/4K3/ w - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        // Castling rights and the en-passant square are taken as given (the move generator
        // checks the pieces), except an en-passant square that holds a piece.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 b - e3", nullptr},
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - -"},
    };
    for (row const& r : rows) {
        position p = from_fen(r.fen);
        std::string const expected = r.written ? r.written : r.fen;
        EXPECT_EQ(position_to_fen_noclock(p), expected) << r.fen;
        // Every accepted string must also pass verify() on the resulting position.
        EXPECT_TRUE(p.verify()) << r.fen;
    }
}

TEST(Fen, RejectsWithTheFirstFaultsReasonAndKeepsThePosition) {
    struct row {
        char const* fen;
        char const* reason;
    };
    // Each row is built to fail on its first fault. For example, "x Z z9" reports the side to
    // move, although its castling and en-passant fields are also bad.
    row const rows[] = {
        {"", "String too short to be a legal FEN."},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "String too short to be a legal FEN."},
        {"4k3/8/8/8/8/8/8/4K3 x - -", "Invalid side-to-move."},
        {"4k3/8/8/8/8/8/8/4K3 white - -", "Invalid side-to-move."},
        {"4k3/8/8/8/8/8/8/4K3 x Z z9", "Invalid side-to-move."},
        {"4k3/8/8/8/8/8/8/4K3 w KQkx -", "Invalid castling rights."},
        {"4k3/8/8/8/8/8/8/4K3 w K- -", "Invalid castling rights."},
        {"4k3/8/8/8/8/8/8/4K3 w - e4", "Invalid en-passant square."},
        {"4k3/8/8/8/8/8/8/4K3 w - e", "Invalid en-passant square."},
        {"4k3/8/8/8/8/8/8/4K3 w - i3", "Invalid en-passant square."},
        {"4k3/8/8/8/8/8/8/4K3 w - e33", "Invalid en-passant square."},
        {"4k3/8/8/8/8/8/8/4K3/8 w - -", "More than eight rows given."},
        {"4k3/7/8/8/8/8/8/4K3 w - -", "Less than eight squares specified in a row."},
        {"4k3/pppppppp1/8/8/8/8/8/4K3 w - -", "More than eight squares specified in a row."},
        {"4k3/ppppppppp/8/8/8/8/8/4K3 w - -", "More than eight squares specified in a row."},
        {"4k3/p8/8/8/8/8/8/4K3 w - -", "More than eight squares specified in a row."},
        {"4k3/8/8/8/8/8/8/4K4 w - -", "More than eight squares specified in a row."},
        {"4k3/44/8/8/8/8/8/4K3 w - -", "Two concecutive numbers denoting free squares in same row."},
        {"4k3/71/8/8/8/8/8/4K3 w - -", "Two concecutive numbers denoting free squares in same row."},
        {"4k3/3X4/8/8/8/8/8/4K3 w - -", "Invalid character in a row."},
        {"4k3/9/8/8/8/8/8/4K3 w - -", "Invalid character in a row."},
        {"4k3/0p7/8/8/8/8/8/4K3 w - -", "Invalid character in a row."},
        {"4k3/8/8/8/8/8/8/8 w - -", "Position needs to include exactly one white king."},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", "Position needs to include exactly one white king."},
        {"8/8/8/8/8/8/8/4K3 w - -", "Position needs to include exactly one black king."},
        {"4k3/8/8/8/8/8/8/4R1K1 w - -", "The side not to move is in check."},
        {"4k3/8/8/8/8/8/3p4/4K3 b - -", "The side not to move is in check."},
        {"8/8/8/8/8/8/3k4/4K3 w - -", "The side not to move is in check."},
        {"8/8/8/8/8/8/3k4/4K3 b - -", "The side not to move is in check."},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "Position has a pawn on the first or eighth row."},
        {"4k3/8/8/8/8/8/8/p3K3 w - -", "Position has a pawn on the first or eighth row."},
        {"4k3/8/8/8/P7/PPPPPPPP/8/4K3 w - -", "Position has more than eight pawns of one side."},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "Position has more than eight pawns of one side."},
        {"4k3/8/NNNNNNNN/NNNNNNNN/8/8/8/4K3 w - -", "Position has more than sixteen pieces of one side."},
    };
    init_engine_tables();
    // The starting position has castling rights and pieces on many squares, so a failed parse that
    // wrote anything into it would be visible.
    position const before = from_fen("r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R b KQkq -");
    for (row const& r : rows) {
        // A fresh copy is made for each row, so one row's failure cannot leak into the next.
        position p = before;
        std::string error;
        EXPECT_FALSE(parse_fen_noclock(r.fen, p, &error)) << r.fen;
        EXPECT_EQ(error, r.reason) << r.fen;
        EXPECT_TRUE(same_position(p, before)) << r.fen;
        // With a null error pointer the parse must still fail and write no reason.
        EXPECT_FALSE(parse_fen_noclock(r.fen, p, nullptr)) << r.fen;
    }
}

TEST(Fen, WritesTheSquareThatADoubleStepCrossed) {
    position p = from_fen("4k3/8/8/8/8/8/P7/4K3 w - -");
    move m{};
    m.flags = move_flags::pawn_double_move;
    m.piece = pieces::pawn;
    // Square 8 is a2 and square 24 is a4: a double step that crosses a3.
    m.source = 8;
    m.target = 24;
    apply_move(p, m);
    EXPECT_EQ(position_to_fen_noclock(p), "4k3/8/8/8/P7/8/8/4K3 b - a3");
    // Reading the written FEN back must give the same hash, including whatever the hash holds for
    // the en-passant square.
    position q = from_fen(position_to_fen_noclock(p));
    EXPECT_EQ(get_zobrist_hash(p), get_zobrist_hash(q));
}

// Without the occupied square dropped, the pawn would land on the knight.
TEST(Fen, NoEnPassantCaptureOntoAPiece) {
    position const p = from_fen("4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6");
    move_info moves[max_moves] = {};
    move_info* end = moves;
    // calculate_moves appends from the end pointer, leaving it one past the last move generated.
    calculate_moves(p, end, check_map(p));
    for (move_info const* it = moves; it != end; ++it) EXPECT_FALSE(it->m.flags & move_flags::enpassant);
}

}  // namespace
