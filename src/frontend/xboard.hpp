#ifndef VALKORINE_FRONTEND_XBOARD_HPP
#define VALKORINE_FRONTEND_XBOARD_HPP

// The xboard mode: the command loop on the main thread, the engine's turn and
// the reading of the protocol's settings.

#include <cstdint>
#include <string>

#include "core/time.hpp"
#include "frontend/xboard_state.hpp"
#include "frontend/xboard_thread.hpp"

// Runs the mode until "quit" or the end of standard input. A non-empty line
// is handled as the first command before anything is read.
void xboard(std::string line);

// Sets the game to the FEN position `args`; false, with the reader's message
// in error and nothing changed, when it is none.
bool parse_setboard(xboard_state& state, xboard_thread& thread, std::string const& args, std::string& error);

// The engine's turn in the current position: a book move, the prepared
// recapture, or a timed search. cmd_recv_time is when the causing line came.
void go(xboard_thread& thread, xboard_state& state, timestamp const& cmd_recv_time);

// A move of the opponent (or any side in force mode) was read: records it and
// lets the engine answer, or restarts the analysis.
void play_move_line_move(xboard_state& state, xboard_thread& thread, move const& m,
                         timestamp const& cmd_recv_time);

// Edition-specific reading of lines that are no command word (a move, or a
// FEN position) and of the "~see" argument; kept apart so that an edition
// with its own move reader replaces only this.
void handle_move_line(xboard_state& state, xboard_thread& thread, std::string const& line,
                      timestamp const& cmd_recv_time);
void handle_see(xboard_state const& state, std::string const& args, std::string const& line);

// The settings of "level": moves per period, base time, increment.
struct level_settings {
    int32_t moves;
    duration base;
    int32_t increment_seconds;
};
bool parse_level(std::string const& args, level_settings& level);

// The clock of "time", in centiseconds; one below zero leaves no time.
bool parse_time(std::string const& args, duration& remaining);

// Clock values beyond this (a century) are taken as this, so that sums and
// products of clock values keep far from the 64-bit limit.
inline constexpr duration max_clock = duration::hours(24LL * 365 * 100);

// The book move among the entries, best first: evenly among the
// count_book_candidates first ones; r is random.
std::size_t choose_book_entry(std::vector<book_entry> const& entries, uint64_t r);

#endif
