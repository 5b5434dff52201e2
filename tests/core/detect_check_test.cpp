/*
 * Tests check_map and detect_check on positions built from FEN. check_map gives each square a
 * code: the low six bits hold the square of the piece that checks or pins along that line, or the
 * square holds double_check_code. It also fills the check and multiple fields, and marked() turns
 * the codes into text for comparison. detect_check asks whether a side's king, or a given square
 * with one square treated as empty, is attacked.
 */
#include "core/detect_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::square_of;

class check_detection : public testing::Test {
protected:
    void SetUp() override { test_support::init_engine_tables(); }

    // The squares that carry a code, as "square=code" pairs by ascending square.
    static std::string marked(check_map const& map) {
        std::string text;
        // Square s has file s % 8 and rank s / 8, so s = 4 prints as e1 and s = 60 as e8.
        for (unsigned int s = 0; s < 64; ++s) {
            if (!map.board[s]) continue;
            if (!text.empty()) text += ' ';
            text += static_cast<char>('a' + s % 8);
            text += static_cast<char>('1' + s / 8);
            text += '=';
            unsigned int const code = map.board[s];
            // A double check prints as "double", since its code holds no single source square.
            if (code == double_check_code) {
                text += "double";
            } else {
                // The low six bits are the source square: a code whose low bits are 60 prints as
                // e8.
                text += static_cast<char>('a' + (code & 0x3f) % 8);
                text += static_cast<char>('1' + (code & 0x3f) / 8);
            }
        }
        return text;
    }
};

TEST_F(check_detection, check_map_lines) {
    struct map_case {
        char const* what;
        char const* fen;
        char const* marked;
        char const* check;  // square of the checker, "double" or ""
    } const cases[] = {
        {"rook check along an open file", "4r1k1/8/8/8/8/8/8/4K3 w - -",
         "e1=e8 e2=e8 e3=e8 e4=e8 e5=e8 e6=e8 e7=e8 e8=e8", "e8"},
        {"rook and knight at once", "4r1k1/8/8/8/8/3n4/8/4K3 w - -",
         "e1=double e2=e8 e3=e8 e4=e8 e5=e8 e6=e8 e7=e8 d3=d3 e8=e8", "double"},
        {"bishop pinning a knight", "4k3/8/8/b7/8/8/3N4/4K3 w - -", "d2=a5 c3=a5 b4=a5 a5=a5", ""},
        {"two own pieces between rook and king", "4r1k1/8/8/4N3/8/8/4B3/4K3 w - -", "", ""},
        {"queen behind a rook on one file", "4q1k1/4r3/8/8/8/8/8/4K3 w - -",
         "e1=e7 e2=e7 e3=e7 e4=e7 e5=e7 e6=e7 e7=e7", "e7"},
        {"pawn next to the king", "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1=d2 d2=d2", "d2"},
        {"black king checked by a knight", "4k3/8/3N4/8/8/8/8/4K3 b - -", "d6=d6 e8=d6", "d6"},
    };
    // Each expected string is written in reading order, so it is re-sorted into marked()'s order
    // before comparing.
    for (auto const& c : cases) {
        check_map const map(from_fen(c.fen));
        std::string expected = c.marked;
        // Sorted by square number, as marked() lists them.
        std::vector<std::string> words;
        std::istringstream in(expected);
        for (std::string w; in >> w;) words.push_back(w);
        // Sorting by square number puts d3 (19) between e2 (12) and e3 (20), as in the rook and
        // knight case.
        std::sort(words.begin(), words.end(),
                  [](std::string const& a, std::string const& b) { return square_of(a) < square_of(b); });
        expected.clear();
        for (std::string const& w : words) expected += (expected.empty() ? "" : " ") + w;

        EXPECT_EQ(marked(map), expected) << c.what;
        std::string const check = c.check;
        if (check.empty()) {
            // Without a check, map.check is 0 even when a pin marks squares, as in the bishop
            // case.
            EXPECT_EQ(map.check, 0) << c.what;
        } else if (check == "double") {
            EXPECT_EQ(map.check, double_check_code) << c.what;
        } else {
            // A single check stores the checker's code in map.check, e.g. check_map_code(e8) for
            // the rook.
            EXPECT_EQ(map.check, check_map_code(square_of(check))) << c.what;
        }
        // multiple is set only for a double check.
        EXPECT_EQ(map.multiple, check == "double") << c.what;
    }
}

TEST_F(check_detection, attacked_squares) {
    struct attack_case {
        char const* what;
        char const* fen;
        color::type side;
        char const* square;
        char const* ignore;
        bool attacked;
    } const cases[] = {
        {"next to the enemy king only", "8/8/8/8/8/4k3/8/4K3 w - -", color::white, "e2", "e1", false},
        {"a king stepping back along the checking rook's line", "4r1k1/8/8/8/8/8/4K3/8 w - -", color::white,
         "e1", "e2", true},
        {"the same step with the king still blocking", "4r1k1/8/8/8/8/8/4K3/8 w - -", color::white, "e1",
         "e1", false},
        {"a pawn attacks diagonally forward", "4k3/8/8/8/8/3p4/8/4K3 w - -", color::white, "e2", "e2", true},
        {"a pawn does not attack straight ahead", "4k3/8/8/8/8/4p3/8/4K3 w - -", color::white, "e2", "e2",
         false},
        {"a black square attacked by a white pawn", "4k3/8/8/8/8/8/3P4/4K3 b - -", color::black, "e3", "e3",
         true},
        {"a knight", "4k3/8/8/8/8/8/2n5/4K3 w - -", color::white, "e1", "e1", true},
        {"a bishop through an empty diagonal", "4k3/8/8/b7/8/8/8/4K3 w - -", color::white, "e1", "e1", true},
    };
    for (auto const& c : cases) {
        position const p = from_fen(c.fen);
        // The ignore square is treated as empty. With the king leaving e2 for e1, ignoring e2
        // opens the rook's file to e1; ignoring e1 instead leaves the king on e2 blocking it.
        EXPECT_EQ(detect_check(p, c.side, static_cast<unsigned char>(square_of(c.square)),
                               static_cast<unsigned char>(square_of(c.ignore))),
                  c.attacked)
            << c.what;
    }
    position const p = from_fen("4k3/8/8/8/8/8/2n5/4K3 w - -");
    // With two arguments, detect_check asks whether that side's king is attacked: the knight on c2
    // attacks e1, but nothing reaches the black king.
    EXPECT_TRUE(detect_check(p, color::white));
    EXPECT_FALSE(detect_check(p, color::black));
    // Only knights are considered here: c2 reaches e1 but not e2.
    EXPECT_TRUE(detect_check_knights(p, color::white, static_cast<unsigned char>(square_of("e1"))));
    EXPECT_FALSE(detect_check_knights(p, color::white, static_cast<unsigned char>(square_of("e2"))));
}

}  // namespace
