#ifndef VALKORINE_CORE_NOTATION_HPP
#define VALKORINE_CORE_NOTATION_HPP

#include <functional>
#include <string>

#include "core/definitions.hpp"
#include "core/position.hpp"

// Move text: the engine's own text, SAN, UCI long algebraic, and the reader of all of them.
// Declared for callers through core/util.hpp.

// The engine's own text: "Ng1-f3", "e7xd8=Q", "O-O". Padded, every text is eight characters wide
// (pawn moves lead with a blank, moves without promotion end with two); the xboard front end and
// the self test rely on that width.
std::string move_to_string(move const& m, bool padding);

// Standard algebraic notation of `m`, played in `p`; no check or mate suffix.
std::string move_to_san(position const& p, move const& m);

// UCI long algebraic notation: "e2e4", "e1g1", "a7b8n".
std::string move_to_long_algebraic(move const& m);

// Move parsing is where the editions differ: each has its own parse_move source file and its own
// form of parse_move below, and a call of the other edition's form does not link.
//
//  - A source file shared by the editions calls parse_move_or_report, which reads the move with the
//    edition's parse_move and leaves the reporting of a failure to it; the caller only says how it
//    would show the reason in the standard edition.
//  - A source file that exists per edition (name.cpp beside name_arm.cpp) calls its edition's own
//    form of parse_move directly.

// Standard edition (parse_move.cpp). Finds the one legal move of `p` that the text names: long
// algebraic, SAN as GUIs and PGN files write it, or the engine's own text. On success `m` is that
// move and `error` is untouched; on failure `m` is untouched and `error` receives the reason. When
// no move or more than one matches, a diagnostic goes to standard error as well, whatever the
// caller does with the result.
bool parse_move(position const& p, std::string const& line, move& m, std::string& error);

// Arm edition (parse_move_arm.cpp). Reads the text as the moves of side `c` in `p`. A failure is
// reported here, when `print_failures` is set: the error reply on standard output ("Illegal move
// (not valid): e5"), then the diagnostic, if any, on standard error; unset, nothing is written.
bool parse_move(position const& p, color::type c, std::string const& line, move& m, bool print_failures);

// Reads a move of `p`'s side to move for code shared by the editions. A failure is shown as the
// edition shows it: the standard edition passes the reason to `show_reason`, which adds the
// caller's context ("Illegal move (not valid): dxc3"); the arm edition's parse_move has written
// its own lines and `show_reason` is not called.
bool parse_move_or_report(position const& p, std::string const& line, move& m,
                          std::function<void(std::string const& reason)> const& show_reason);

// The reading behind parse_move, shared by every edition; an edition's parse_move decides only
// how failures are reported.
enum class move_text_status { found, not_valid, unknown_command, ambiguous, corrupt_state };

// The reason for a status other than found, as the front ends print it.
char const* move_text_error(move_text_status status);

// Reads `line` as a move of `p`. On found, `m` is the legal move; otherwise `m` is untouched.
// `diagnostic` receives the lines that explain a failed match (the parsed coordinates when no
// move matches, the candidates when several do), joined by line ends without a final one, and is
// left empty otherwise.
move_text_status read_move_text(position const& p, std::string const& line, move& m, std::string& diagnostic);

#endif
