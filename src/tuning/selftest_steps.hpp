#ifndef VALKORINE_TUNING_SELFTEST_STEPS_HPP
#define VALKORINE_TUNING_SELFTEST_STEPS_HPP

// The checks that the self test runs, one by one. All output goes to standard
// error, except the largest lazy-evaluation difference, which goes to standard
// output. A check that fails either returns false (where noted) or writes its
// findings and aborts the process: a broken engine must not go on to report
// anything else.

#include <string>

#include "core/position.hpp"

// Writes "Self test failed" and aborts.
[[noreturn]] void self_test_failed();

// The population count of 2^i and 2^i - 1 for every i.
void check_popcount();

// Scanning every even square off a set, one at a time.
void check_bitscan();

// A rook that takes a knight defended only by a pawn it can take back wins.
void check_see();

// SAN names a knight by file, rank or square, whichever tells it apart.
void check_disambiguation();
void do_check_disambiguation(std::string const& fen, std::string const& ms, std::string const& ref);

// The piece-square tables mirror between the colours and between the wings.
void test_pst();

// For every line of the test-position file: the colour-mirrored position has
// the same material, the negated base evaluation and the same full evaluation,
// and the quiet-check generator finds every quiet checking move. Nothing is
// checked when the file cannot be opened.
void process_test_positions();

// The FEN of the position with colours exchanged and the board turned upside
// down: ranks in reverse order, the other side to move, the en-passant rank
// mirrored and the case of every piece letter swapped (castling rights too).
std::string mirrored_fen(std::string const& fen);

// Every quiet move that checks appears among the quiet checking moves; a
// position in check is skipped.
void test_moves_noncaptures(std::string const& fen, position const& p);

// The legal moves of the position, as sorted padded texts with the blanks
// dropped, equal ref_moves; false after reporting the difference.
bool test_move_generation(std::string const& fen, std::string const& ref_moves);

// test_move_generation on three positions that hold every kind of move, pins,
// checks and en passant; aborts at a mismatch.
void check_move_generation();

// A position where Black's d-pawn can take en passant on c3; the self test reads that capture as
// its edition reads moves.
position en_passant_hash_position();

// The incremental hash of m must equal the hash of the position after it: an en-passant capture
// removes the captured pawn from its own square, not from the target.
void check_incremental_hash(position p, move const& m);

// The full evaluation of every test position stays within 980 of the tapered
// base evaluation that a lazy evaluation would stop at; false after
// reporting the position that does not. Writes the largest difference.
bool test_lazy_eval();

#endif
