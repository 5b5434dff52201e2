/*
 * Checks the arm edition's parse_move, which takes the colour to read moves for and a flag for
 * printing, and parse_move_or_report, which leaves all reporting to the parser. When printing is
 * asked for, a failure writes the reason and the move text to standard output and the parser's
 * diagnostics to standard error. Without it, nothing is written. Either way the move is left as it
 * was. The capture helper runs a call with both streams captured and hands back what each
 * received.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notation.hpp"
#include "support/board_setup.hpp"

// How the arm edition's parse_move reports; the reading rules are read_move_text's
// (notation_test.cpp).

namespace {

using test_support::from_fen;

constexpr char const* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr char const* promotion = "8/4P1k1/8/8/8/8/8/4K3 w - -";
constexpr char const* bare_kings = "4k3/8/8/8/8/8/8/4K3 w - -";
constexpr char const* two_knights = "4k3/8/8/8/8/8/7N/4K1N1 w - -";
constexpr char const* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

struct written {
    std::string out;
    std::string err;
};

// What a call writes to standard output and standard error.
template <typename Call>
written capture(Call call) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call();
    std::string err = testing::internal::GetCapturedStderr();
    return {testing::internal::GetCapturedStdout(), err};
}

TEST(ParseMove, ReportsItsOwnFailuresOnlyWhenAsked) {
    struct row {
        char const* fen;
        char const* text;
        char const* out;
        char const* err;
    };
    // The standard-error text is the parser's own. It reads e5 with rank index 4. It lists all
    // four promotions for a bare e7e8. For Nf3+ with knights on g1 and h2 it lists both, each
    // followed by two spaces.
    row const rows[] = {
        {start, "e9", "Error (unknown command): e9\n", ""},
        {start, "e5", "Illegal move (not valid): e5\n", "Parsed: target_file=e target_rank=4 capture=0\n"},
        {promotion, "e7e8", "Illegal move (ambigious): e7e8\n",
         "Candiates:\n e7-e8=Q\n e7-e8=R\n e7-e8=B\n e7-e8=N\n"},
        // The text as the caller passed it, suffix and all.
        {two_knights, "Nf3+", "Illegal move (ambigious): Nf3+\n", "Candiates:\nNg1-f3  \nNh2-f3  \n"},
        {bare_kings, "O-O", "Illegal move (not valid): O-O\n", ""},
    };
    for (row const& r : rows) {
        position const p = from_fen(r.fen);
        for (bool const print : {true, false}) {
            // Comparing m with a default move after each failing call shows that the parser writes
            // nothing into it on failure, whether or not it prints.
            move const untouched{};
            move m = untouched;
            written const w = capture([&] { EXPECT_FALSE(parse_move(p, p.c, r.text, m, print)) << r.text; });
            EXPECT_EQ(w.out, print ? r.out : "") << r.text << " " << print;
            EXPECT_EQ(w.err, print ? r.err : "") << r.text << " " << print;
            EXPECT_EQ(m, untouched) << r.text;
        }
    }
}

TEST(ParseMove, ReadsTheMovesOfTheColourPassedIn) {
    struct row {
        char const* fen;
        color::type c;
        char const* text;
        char const* result;
    };
    // The colour is taken as passed, not from the side to move. In the start position, with White
    // to move, Black's e5 and Nf6 still parse.
    row const rows[] = {
        {start, color::white, "e4", "e2e4"},       {start, color::black, "e5", "e7e5"},
        {start, color::black, "Nf6", "g8f6"},      {castling, color::white, "O-O", "e1g1"},
        {castling, color::black, "O-O-O", "e8c8"},
    };
    for (row const& r : rows) {
        position const p = from_fen(r.fen);
        move m{};
        written const w = capture([&] { EXPECT_TRUE(parse_move(p, r.c, r.text, m, true)) << r.text; });
        EXPECT_EQ(move_to_long_algebraic(m), r.result) << r.text;
        EXPECT_EQ(w.out + w.err, "") << r.text;
    }
}

TEST(ParseMoveOrReport, LeavesTheReportToTheParser) {
    position const p = from_fen(start);
    move m{};
    int reasons = 0;
    auto const count = [&reasons](std::string const&) { ++reasons; };
    written const w = capture([&] {
        EXPECT_FALSE(parse_move_or_report(p, "e9", m, count));
        EXPECT_TRUE(parse_move_or_report(p, "Nf3", m, count));
    });
    EXPECT_EQ(w.out, "Error (unknown command): e9\n");
    EXPECT_EQ(w.err, "");
    // The callback never runs. This edition prints the unknown command's reason itself and passes
    // nothing on, and Nf3 succeeds without output.
    EXPECT_EQ(reasons, 0);
    EXPECT_EQ(move_to_long_algebraic(m), "g1f3");
}

}  // namespace
