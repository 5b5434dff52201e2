/*
 * Implements the self-test steps: bit helpers, exchange evaluation, SAN disambiguation,
 * piece-square symmetry, colour-mirrored evaluation, quiet-check generation, full move lists and
 * lazy-evaluation bounds. Small helpers read a FEN or a move and abort on failure, so each step
 * can assume its inputs parsed. Most steps abort on a mismatch; test_move_generation and
 * test_lazy_eval return false instead and leave the decision to their callers.
 */
#include "tuning/selftest_steps.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/platform.hpp"
#include "core/string.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "search/see.hpp"
#include "tuning/tweak.hpp"

namespace {

// The largest distance between the full evaluation and the tapered base
// evaluation that the lazy evaluation may rely on.
constexpr int lazy_eval_margin = 980;

// Logs both the parser's error text and the offending FEN; each caller then chooses between
// returning false and aborting.
bool read_fen(std::string const& fen, position& p) {
    std::string error;
    if (parse_fen_noclock(fen, p, &error)) return true;
    logger::err() << "Could not parse fen: " << error;
    logger::err() << "Fen: " << fen;
    return false;
}

position read_fen_or_abort(std::string const& fen) {
    position p;
    if (!read_fen(fen, p)) std::abort();
    return p;
}

// Any notation the parser accepts will do; on failure the reason and the text are logged before
// the abort.
move read_move_or_abort(position const& p, std::string const& text) {
    move m{};
    if (!parse_move_or_report(
            p, text, m, [&text](std::string const& reason) { logger::err() << reason << ": " << text; })) {
        std::abort();
    }
    return m;
}

void expect_popcount(uint64_t value, uint64_t expected) {
    uint64_t const count = popcount(value);
    if (count == expected) return;
    logger::err() << "Popcount failed on " << value << ", got " << count << ", expected " << expected;
    std::abort();
}

// Compares White's table at square s with other_colour's table at square t for the same piece.
void expect_pst_mirror(int piece, unsigned int s, unsigned int t, color::type other_colour) {
    score const ours = pst[color::white][piece][s];
    score const theirs = pst[other_colour][piece][t];
    if (ours == theirs) return;
    logger::err() << "PST not symmetric for piece " << piece << ", squares " << s << " and " << t << ": "
                  << ours << " " << theirs;
    self_test_failed();
}

// Only the twelve piece letters change case, so digits, slashes and '-' pass through unchanged.
char swap_piece_case(char ch) {
    switch (ch) {
        case 'B':
        case 'K':
        case 'N':
        case 'P':
        case 'Q':
        case 'R':
            return static_cast<char>(ch - 'A' + 'a');
        case 'b':
        case 'k':
        case 'n':
        case 'p':
        case 'q':
        case 'r':
            return static_cast<char>(ch - 'a' + 'A');
        default:
            return ch;
    }
}

void check_mirrored_position(std::string const& fen, position const& p, std::string const& flipped,
                             position const& p2) {
    score const* const m1 = p.material;
    score const* const m2 = p2.material;
    // White's material in the mirror must equal Black's in the original, and the reverse; the base
    // evaluation must be negated.
    if (m1[color::white] != m2[color::black] || m1[color::black] != m2[color::white]) {
        logger::err() << "Material not symmetric: " << m1[color::white] << " " << m1[color::black] << " "
                      << m2[color::white] << " " << m2[color::black];
        logger::err() << "Fen: " << fen;
        logger::err() << "Flipped: " << flipped;
        std::abort();
    }
    if (p2.base_eval != -p.base_eval) {
        logger::err() << "Base evaluation not symmetric: " << p.base_eval << " " << p2.base_eval;
        logger::err() << "Fen: " << fen;
        logger::err() << "Flipped: " << flipped;
        std::abort();
    }
    // The full evaluation must be equal, not negated, because the side to move is exchanged too;
    // on a mismatch the breakdowns of both positions are logged.
    short const e1 = evaluate_full(p);
    short const e2 = evaluate_full(p2);
    if (e1 != e2) {
        logger::err() << "Evaluation not symmetric: " << e1 << " " << e2 << " ";
        logger::err() << "Fen: " << fen;
        logger::err() << explain_eval(p);
        logger::err() << "Flipped: " << flipped;
        logger::err() << explain_eval(p2);
        std::abort();
    }
}

// The base evaluation from the side to move's view, tapered by the material
// on the board: what a lazy evaluation would answer.
short tapered_base_eval(position const& p) {
    // base_eval is negated for Black, and the midgame material of both sides together is the
    // argument passed to scale.
    score const base = p.c == color::white ? p.base_eval : -p.base_eval;
    auto const material = static_cast<short>(p.material[color::white].mg() + p.material[color::black].mg());
    return base.scale(material);
}

}  // namespace

void self_test_failed() {
    logger::err() << "Self test failed";
    std::abort();
}

void check_popcount() {
    // For i = 3, 8 must count 1 bit and 7 must count 3; for i = 0, 1 counts 1 and 0 counts 0.
    for (unsigned int i = 0; i < 64; ++i) {
        uint64_t const bit = 1ULL << i;
        expect_popcount(bit, 1);
        expect_popcount(bit - 1, i);
    }
}

void check_bitscan() {
    uint64_t const even_squares = 0x5555555555555555ULL;
    uint64_t set = even_squares;
    uint64_t count = 0;
    uint64_t sum = 0;
    // bitscan_unset must clear the bit it returns, or the loop would not end; the 32 even indices
    // 0, 2, ..., 62 sum to 2 × (0 + ... + 31) = 992.
    while (set) {
        sum += bitscan_unset(set);
        ++count;
    }
    if (count == 32 && sum == 992) return;
    logger::err() << "Bitscan failed on " << even_squares << ", got " << count << ", " << sum << ", expected "
                  << 32 << ", " << 992;
    std::abort();
}

void check_see() {
    std::string const fen = "r3r3/p4ppp/4k3/R3n3/1N1KP3/8/6BP/8 w - -";
    std::string const text = "Rxe5";
    position const p = read_fen_or_abort(fen);
    move const m = read_move_or_abort(p, text);
    int const value = see(p, m);
    // Only the sign is checked: any positive value passes.
    if (value > 0) return;
    logger::err() << "See of " << fen << " " << text << " needs to be bigger than 0, but is " << value;
    std::abort();
}

void do_check_disambiguation(std::string const& fen, std::string const& ms, std::string const& ref) {
    position const p = read_fen_or_abort(fen);
    move const m = read_move_or_abort(p, ms);
    // The move is parsed from the given notation and rendered again as SAN, so over-specified
    // input must come out in its shortest form.
    std::string const san = move_to_san(p, m);
    if (san == ref) return;
    logger::err() << "Could not obtain SAN of move.";
    logger::err() << "Actual: " << san;
    logger::err() << "Expected: " << ref;
    logger::err() << "Fen: " << fen;
    std::abort();
}

void check_disambiguation() {
    // Knights on e5 and g1 both reach f3 and stand on different files, so even the input N1f3 must
    // come out as Ngf3.
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "Ngf3", "Ngf3");
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "N1f3", "Ngf3");
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1", "Ne1f3", "N1f3");
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1", "N1f3", "N1f3");
    // e1 shares a file with e5 and a rank with g1, so it needs the full square; e5 is the only
    // knight on rank 5, so it becomes N5f3.
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne1f3", "Ne1f3");
    do_check_disambiguation("2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne5f3", "N5f3");
}

void test_pst() {
    for (unsigned int s = 0; s < 64; ++s) {
        for (int piece = pieces::pawn; piece <= pieces::king; ++piece) {
            // s ^ 56 changes the upper three bits of s and is checked against Black's table; s ^ 7
            // changes the lower three bits within White's table. So s = 12 pairs with 52 and with
            // 11.
            expect_pst_mirror(piece, s, s ^ 56, color::black);
            expect_pst_mirror(piece, s, s ^ 7, color::white);
        }
    }
}

std::string mirrored_fen(std::string const& fen) {
    std::string rest;
    std::string const placement = split(fen, rest);

    std::string text;
    // Walks the placement field from its end and copies the text between slashes, so "a/b/c" gives
    // "c/b/a": end 5 finds the slash at 3 and copies "c", end 3 finds the slash at 1 and copies
    // "b", then "a" is copied from 0. An empty placement appends nothing.
    for (std::size_t end = placement.size();;) {
        std::size_t const slash = end == 0 ? std::string::npos : placement.rfind('/', end - 1);
        std::size_t const begin = slash == std::string::npos ? 0 : slash + 1;
        text.append(placement, begin, end - begin);
        if (slash == std::string::npos) break;
        text += '/';
        end = slash;
    }

    text += ' ';
    // The first character of the rest is taken as the side to move: 'b' becomes 'w', and anything
    // else, or an empty rest, gives 'b'.
    text += !rest.empty() && rest[0] == 'b' ? 'w' : 'b';
    // A trailing 6 or 3 is taken as the en-passant rank and swapped; substr(1) then drops the old
    // side letter.
    if (!rest.empty() && (rest.back() == '6' || rest.back() == '3'))
        rest.back() = rest.back() == '6' ? '3' : '6';
    if (!rest.empty()) text += rest.substr(1);

    std::transform(text.begin(), text.end(), text.begin(), swap_piece_case);
    return text;
}

void process_test_positions() {
    // A file that does not open yields no lines, so the step passes without checking anything; a
    // line that does not parse aborts.
    std::ifstream in(test_positions_path);
    for (std::string line; std::getline(in, line);) {
        position const p = read_fen_or_abort(line);
        std::string const flipped = mirrored_fen(line);
        position const p2 = read_fen_or_abort(flipped);
        check_mirrored_position(line, p, flipped, p2);
        test_moves_noncaptures(line, p);
    }
}

void test_moves_noncaptures(std::string const& fen, position const& p) {
    check_map const check(p);
    if (check.check) return;

    move_info quiet[max_moves] = {};
    move_info checking[max_moves] = {};
    move_info* quiet_end = quiet;
    move_info* checking_end = checking;
    calculate_moves_noncaptures<false>(p, quiet_end, check);
    calculate_moves_noncaptures<true>(p, checking_end, check);

    for (move_info const* it = quiet; it != quiet_end; ++it) {
        position q = p;
        apply_move(q, it->m);
        // After apply_move, detect_check on q.c tells whether the move gave check; only such moves
        // must appear in the checking list.
        if (!detect_check(q, q.c) || validate_move(it->m, checking, checking_end)) continue;
        logger::err() << "Checking move not generated by calculate_moves_noncaptures<true>";
        logger::err() << "Fen: " << fen;
        logger::err() << "Move: " << move_to_string(it->m, true);
        std::abort();
    }
}

bool test_move_generation(std::string const& fen, std::string const& ref_moves) {
    position p;
    // An unreadable FEN returns false here instead of aborting.
    if (!read_fen(fen, p)) return false;

    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check_map(p));

    std::vector<std::string> texts;
    for (move_info const* it = moves; it != end; ++it) texts.push_back(move_to_string(it->m, true));
    // Sorted with their padding, so pawn moves (and castling) lead.
    std::sort(texts.begin(), texts.end());
    std::string actual;
    for (std::string& text : texts) {
        // The padding is dropped only after sorting, so the order still follows the padded texts;
        // the joined string must then match ref_moves exactly, order included.
        std::erase(text, ' ');
        if (!actual.empty()) actual += ' ';
        actual += text;
    }

    if (actual == ref_moves) return true;
    logger::err() << "Move mismatch!";
    logger::err() << "Fen: " << fen;
    logger::err() << "Reference: " << ref_moves;
    logger::err() << "Actual:    " << actual;
    return false;
}

bool test_lazy_eval() {
    std::ifstream in(test_positions_path);
    short max_difference = 0;
    for (std::string line; std::getline(in, line);) {
        position p;
        if (!read_fen(line, p)) return false;
        short const current = tapered_base_eval(p);
        short const full = evaluate_full(p);
        // The difference is computed in int and only then narrowed to short.
        auto const difference = static_cast<short>(std::abs(full - current));
        // A difference of exactly 980 still passes.
        if (difference > lazy_eval_margin) {
            logger::err()
                << "Bug in lazy evaluation, full evaluation differs too much from basic evaluation:";
            logger::err() << "Position:   " << line;
            logger::err() << "Current:    " << current;
            logger::err() << "Full:       " << full;
            logger::err() << "Difference: " << difference;
            return false;
        }
        // With no readable file the maximum stays 0 and the step passes.
        max_difference = std::max(max_difference, difference);
    }
    logger::out() << "Max positional score difference: " << max_difference;
    return true;
}

void check_move_generation() {
    // The && chain stops at the first position that mismatches, so the later ones are not tested.
    bool const passed =
        test_move_generation(
            "4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6",
            "c3-c4 f2-f3 h5-h6 h5xg6 Bb4-a5 Bb4-c5 Bb4-d6 Bb4-e7 Bb4-f8 Bb4xa3 Bf4-e3 Bf4xe5 Bf4xg5 "
            "Ke1-d1 Ke1-f1 Ne2-c1 Ne2-g1 Nh3-g1 Nh3xg5 Qd4-b6 Qd4-c4 Qd4-c5 Qd4-d5 Qd4-d6 Qd4-e3 "
            "Qd4xa7 Qd4xd3 Qd4xd7 Qd4xe5 Ra1-b1 Ra1-c1 Ra1-d1 Re8-a8 Re8-b8 Re8-c8 Re8-d8 Re8-e7 "
            "Re8-f8 Re8-g8 Re8-h8 Re8xe6") &&
        test_move_generation(
            "r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KqQk -",
            "O-O O-O-O c3xb4 Ke1-d1 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-f2 Qb5-a4 Qb5-a5 Qb5-a6 Qb5-b6 Qb5-b7 "
            "Qb5-b8 Qb5-c4 Qb5-c5 Qb5-d3 Qb5-d5 Qb5-e2 Qb5-e5 Qb5-f1 Qb5-f5 Qb5-g5 Qb5-h5 Qb5xb4 "
            "Qb5xc6 Ra1-a2 Ra1-a3 Ra1-a4 Ra1-a5 Ra1-a6 Ra1-a7 Ra1-b1 Ra1-c1 Ra1-d1 Ra1xa8 Rh1-f1 "
            "Rh1-g1 Rh1-h2 Rh1-h3 Rh1-h4 Rh1-h5 Rh1-h6 Rh1-h7 Rh1xh8") &&
        test_move_generation("3k4/8/8/q2pP2K/8/8/8/8 w - d6", "e5-e6 Kh5-g4 Kh5-g5 Kh5-g6 Kh5-h4 Kh5-h6");
    if (!passed) self_test_failed();
}

position en_passant_hash_position() {
    position p;
    if (!parse_fen_noclock("rnbqk2r/1p3pp1/3bpn2/p2pN2p/P1Pp4/4P3/1P1BBPPP/RN1Q1RK1 b kq c3", p, nullptr)) {
        self_test_failed();
    }
    return p;
}

void check_incremental_hash(position p, move const& m) {
    // p is a copy, so apply_move leaves the caller's position untouched.
    uint64_t const incremental = update_zobrist_hash(p, get_zobrist_hash(p), m);
    apply_move(p, m);
    uint64_t const full = get_zobrist_hash(p);
    if (full != incremental) {
        logger::err() << "Hash mismatch: " << full << " " << incremental;
        self_test_failed();
    }
}
