/*
 * Checks how the standard edition's parse_move and parse_move_or_report report the result of
 * reading one move text in a position set up from FEN. Each case captures standard output and
 * standard error around the call. A failure hands its reason back through the error string or the
 * callback and writes nothing to standard output, while parse_move also explains some failures on
 * standard error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notation.hpp"
#include "support/board_setup.hpp"

// How the standard edition's parse_move reports; the reading rules are read_move_text's
// (notation_test.cpp).

namespace {

using test_support::from_fen;

constexpr char const* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr char const* promotion = "8/4P1k1/8/8/8/8/8/4K3 w - -";
constexpr char const* bare_kings = "4k3/8/8/8/8/8/8/4K3 w - -";

TEST(ParseMove, HandsTheReasonBackAndExplainsOnStandardError) {
    struct row {
        char const* fen;
        char const* text;
        char const* result;  // long algebraic of the move found, or the error text
        char const* err;
    };
    // The rows cover a legal pawn move, a move White cannot make, a promotion with no piece named,
    // text that is no move at all, and castling without rooks. The diagnostic for e5 gives rank
    // index 4, counted from zero. The bare e7e8 matches all four promotions.
    row const rows[] = {
        {start, "e4", "e2e4", ""},
        {start, "e5", "Illegal move (not valid)", "Parsed: target_file=e target_rank=4 capture=0\n"},
        {promotion, "e7e8", "Illegal move (ambigious)",
         "Candiates:\n e7-e8=Q\n e7-e8=R\n e7-e8=B\n e7-e8=N\n"},
        {start, "e9", "Error (unknown command)", ""},
        {bare_kings, "O-O", "Illegal move (not valid)", ""},
    };
    for (row const& r : rows) {
        position const p = from_fen(r.fen);
        move m{};
        std::string error = "untouched";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool const ok = parse_move(p, r.text, m, error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err) << r.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << r.text;
        // Success and failure are checked against the same column: the long algebraic form of the
        // move found, or else the error text.
        EXPECT_EQ(ok ? move_to_long_algebraic(m) : error, r.result) << r.text;
        if (ok) {
            EXPECT_EQ(error, "untouched") << r.text;
        }
    }
}

TEST(ParseMoveOrReport, LeavesTheReasonToTheCaller) {
    position const p = from_fen(start);
    move m{};
    std::vector<std::string> reasons;
    auto const keep = [&reasons](std::string const& reason) { reasons.push_back(reason); };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parse_move_or_report(p, "e9", m, keep));
    EXPECT_TRUE(parse_move_or_report(p, "Nf3", m, keep));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Only the failing e9 adds a reason. The successful Nf3 calls nothing and leaves g1f3 in m.
    EXPECT_EQ(reasons, std::vector<std::string>{"Error (unknown command)"});
    EXPECT_EQ(move_to_long_algebraic(m), "g1f3");
}

}  // namespace
