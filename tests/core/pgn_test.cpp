#include "core/pgn.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/notation.hpp"
#include "core/util.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::init_engine_tables;

// What this edition's move reader shows on standard error, ahead of the reader's own lines, for a
// move text that it rejects in the position.
std::string reason_shown(char const* fen, char const* text) {
    position const p = from_fen(fen);
    move m;
    std::string shown;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    parse_move_or_report(p, text, m, [&shown](std::string const& reason) { shown = reason + '\n'; });
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return shown;
}

constexpr char const* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

class PgnReader : public testing::Test {
protected:
    void SetUp() override { init_engine_tables(); }
    // The reader lets go of the file first: Windows removes no open file.
    void TearDown() override {
        reader_ = pgn_reader();
        std::filesystem::remove(path_);
    }

    // Opens a reader on a file with the given text.
    void open(std::string const& text) {
        std::ofstream(path_) << text;
        ASSERT_TRUE(reader_.open(path_.string()));
    }

    // The next game's moves in long algebraic notation, with the reader's complaints; empty when
    // there is no further game.
    std::string next_game(std::string* complaints = nullptr) {
        game g;
        testing::internal::CaptureStderr();
        bool const found = reader_.next(g);
        std::string const err = testing::internal::GetCapturedStderr();
        if (complaints) *complaints = err;
        if (!found) return "";
        EXPECT_EQ(position_to_fen_noclock(g.p_), position_to_fen_noclock(position()));
        std::string moves;
        for (move const& m : g.moves_) {
            if (!moves.empty()) moves += ' ';
            moves += move_to_long_algebraic(m);
        }
        return moves;
    }

    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() /
        ("valkorine_pgn_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         ".pgn");
    pgn_reader reader_;
};

TEST_F(PgnReader, ReadsGamesOneByOne) {
    open(
        "[Event \"First\"]\n"
        "[White \"A\"]\n"
        "\n"
        "1. e4 e5 2. Nf3 {a comment\n"
        "[spanning lines} Nc6 (2... d6 (2... f6) 3. d4) 3. Bb5 $1 a6 ; Nf6 is not played\n"
        "4.Ba4 Nf6 + 5. O-O 1-0\n"
        "\n"
        "[Event \"Second\"]\n"
        "\n"
        "1. d4 d5 2.c4 1/2-1/2\n"
        "[Event \"Third: no first move\"]\n"
        "\n"
        "1. e5 e4 2. Nf3\n"
        "\n"
        "[Event \"Fourth: broken later\"]\n"
        "\n"
        "1. e4 e5 2. Ke3 Nf3 3. d4\n"
        "[Event \"Fifth\"]\n"
        "1. e4 1... c5 2. Nf3");
    EXPECT_EQ(next_game(), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1");
    EXPECT_EQ(next_game(), "d2d4 d7d5 c2c4");
    // The third game fails at its first move and is skipped; the fourth keeps its moves up to the fault.
    std::string complaints;
    EXPECT_EQ(next_game(&complaints), "e2e4 e7e5");
    EXPECT_NE(complaints.find(reason_shown(start, "e5") + "Invalid move: e5\nLine: 1. e5 e4 2. Nf3\n"),
              std::string::npos);
    EXPECT_NE(
        complaints.find(reason_shown("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "Ke3") +
                        "Invalid move: Ke3\nLine: 1. e4 e5 2. Ke3 Nf3 3. d4\n"),
        std::string::npos);
    EXPECT_EQ(next_game(), "e2e4 c7c5 g1f3");
    EXPECT_EQ(next_game(), "");
}

TEST_F(PgnReader, ReportsBadTokensAndKeepsTheMovesBefore) {
    struct row {
        char const* movetext;
        char const* moves;
        char const* complaint;           // the reader's own lines
        char const* rejected = nullptr;  // a move text that the move reader rejects first
    };
    row const rows[] = {
        {"1. e4 $ e5", "e2e4", "Invalid token: $\nLine: 1. e4 $ e5\n"},
        {"1. e4 e5 3. Nf3", "e2e4 e7e5", "Invalid move number token: 3.\nExpected: 2.\n"},
        {"1. e4 2... e5", "e2e4", "Invalid move number token: 2...\nExpected: 1...\n"},
        {"1. e4 e5 2... Nf3", "e2e4 e7e5", "Invalid move: ..\nLine: 1. e4 e5 2... Nf3\n", ".."},
        {"1. e4 e5 2. Nf3 $14 Nc6", "e2e4 e7e5 g1f3 b8c6", ""},
    };
    for (row const& r : rows) {
        open(std::string("[Event \"x\"]\n\n") + r.movetext + "\n");
        std::string complaints;
        EXPECT_EQ(next_game(&complaints), r.moves) << r.movetext;
        std::string const reason = r.rejected ? reason_shown(start, r.rejected) : "";
        EXPECT_EQ(complaints, reason + r.complaint) << r.movetext;
        EXPECT_EQ(next_game(), "");
        reader_ = pgn_reader();
    }
}

TEST_F(PgnReader, OpenNeedsAnExistingFile) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader_.open(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No filename given\n");
    EXPECT_FALSE(reader_.open((path_ / "missing.pgn").string()));
}

}  // namespace
