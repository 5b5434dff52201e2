// Mutated FEN and move texts: whatever the reader accepts must be a position the engine can play
// from, and whatever it refuses must leave the caller's position alone.

#include <gtest/gtest.h>

#include <random>

#include "core/fen.hpp"
#include "core/moves.hpp"
#include "core/notation.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::init_engine_tables;

// Seed texts serve two purposes: they are the starting strings that get mutated, and they are the
// positions a rejected parse must leave intact. They include a castling field in an unusual order
// and several en-passant fields, so that mutations reach those fields as well.
char const* const seeds[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KqQk -",
    "4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6",
    "rnbqk2r/1p3pp1/3bpn2/p2pN2p/P1Pp4/4P3/1P1BBPPP/RN1Q1RK1 b kq c3",
    "3k4/8/8/q2pP2K/8/8/8/8 w - d6",
    "8/4P1k1/8/8/8/8/8/4K3 w - -",
};

// Characters a mutation may insert or overwrite. It mixes valid FEN symbols with digits and
// letters that are out of place, so the reader sees both near-valid and broken text.
constexpr char fen_alphabet[] = "pnbrqkPNBRQK12345678/ wbWB-KQkqa3e6h0x9";
constexpr char move_alphabet[] = "abcdefghx12345678-:=+#NBRQKPO0qnbro ";

// Applies one to three random edits (insert, erase or overwrite one character) to a copy of the
// text and returns the copy. The rng drives the edits, so a fixed seed reproduces the same
// sequence of texts.
template <std::size_t N>
std::string mutate(std::string text, char const (&alphabet)[N], std::mt19937& rng) {
    int const edits = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < edits; ++i) {
        // N - 1 leaves out the literal's terminating null, so a '\0' is never inserted into the
        // text.
        char const ch = alphabet[rng() % (N - 1)];
        // The position ranges over 0..size inclusive, so an insert can append at the end. When the
        // position equals size, erase and overwrite do nothing, which lets that edit pass
        // unchanged.
        std::size_t const at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 3) {
            case 0:
                text.insert(at, 1, ch);
                break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            default:
                if (at < text.size()) text[at] = ch;
                break;
        }
    }
    return text;
}

// Two positions count as equal only if their clock-free FEN text, Zobrist hash, base_eval and
// pawn_hash all match. This catches an incrementally kept field that differs even when the board
// text agrees.
bool same_position(position const& a, position const& b) {
    return position_to_fen_noclock(a) == position_to_fen_noclock(b) &&
           get_zobrist_hash(a) == get_zobrist_hash(b) && a.base_eval == b.base_eval &&
           a.pawn_hash == b.pawn_hash;
}

// Every legal move fits the common bound and leaves a consistent position.
void expect_playable(position const& p, std::string const& fen) {
    // The array has room for four times max_moves, so a move count above the bound can be reported
    // by the next assertion rather than first running past the end of the array.
    move_info moves[4 * max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check_map(p));
    ASSERT_LE(static_cast<std::size_t>(end - moves), max_moves) << fen;
    for (move_info const* it = moves; it != end; ++it) {
        position q = p;
        apply_move(q, it->m);
        ASSERT_TRUE(q.verify()) << fen << " " << move_to_string(it->m, false);
        // After any generated move, the side that moved (p.c) must not be in check; otherwise the
        // generator produced an illegal move.
        ASSERT_FALSE(detect_check(q, p.c)) << fen << " " << move_to_string(it->m, false);
    }
}

TEST(NotationFuzz, MutatedFensGiveAPlayablePositionOrNoChange) {
    init_engine_tables();
    // A fixed seed makes every failing text repeat on the next run.
    std::mt19937 rng(20240611);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string const fen = mutate(seeds[rng() % std::size(seeds)], fen_alphabet, rng);
        // The position handed to the reader is drawn independently of the mutated text, so a
        // rejection is checked against a board unrelated to what was parsed.
        position const before = from_fen(seeds[rng() % std::size(seeds)]);
        position p = before;
        std::string error;
        // A refused text must come with a non-empty error message and leave p exactly as it was.
        if (!parse_fen_noclock(fen, p, &error)) {
            ASSERT_FALSE(error.empty()) << fen;
            ASSERT_TRUE(same_position(p, before)) << fen;
            continue;
        }
        ++accepted;
        ASSERT_TRUE(p.verify()) << fen;
        // What is written reads back as the same position.
        position again;
        // Writing p and reading the result back must succeed and give the same position.
        ASSERT_TRUE(parse_fen_noclock(position_to_fen_noclock(p), again, &error)) << fen << ": " << error;
        ASSERT_TRUE(same_position(p, again)) << fen;
        expect_playable(p, fen);
    }
    EXPECT_GT(accepted, 100);  // the mutations must reach the positions, not only the reader's errors
}

TEST(NotationFuzz, MutatedMoveTextsGiveALegalMoveOrNoChange) {
    init_engine_tables();
    std::mt19937 rng(77);
    char const* const texts[] = {"e4",     "Nf3",  "O-O",   "e7e8=Q", "exd6",
                                 "Qd4xd7", "Rxa8", "0-0-0", "h5xg6",  "Kd1"};
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        position const p = from_fen(seeds[rng() % std::size(seeds)]);
        std::string const text = mutate(texts[rng() % std::size(texts)], move_alphabet, rng);
        // A default move serves as the sentinel; any status other than found must leave m equal to
        // it.
        move const untouched{};
        move m = untouched;
        std::string diagnostic;
        if (read_move_text(p, text, m, diagnostic) != move_text_status::found) {
            ASSERT_EQ(m, untouched) << text;
            continue;
        }
        ++found;
        ASSERT_TRUE(validate_move(p, m)) << text;
        position q = p;
        apply_move(q, m);
        ASSERT_TRUE(q.verify()) << text;
    }
    EXPECT_GT(found, 100);
}

}  // namespace
