#ifndef VALKORINE_FRONTEND_CHESS_HPP
#define VALKORINE_FRONTEND_CHESS_HPP

// Program entry: start-up, one mode chosen by the command word, clean-up.

#include "core/time.hpp"

// Move time limit and deadline of console self-play.
inline constexpr duration TIME_LIMIT = duration::seconds(90);

// The whole program; main() only calls this. Returns the process status.
int run_program(int argc, char const** argv);

#endif
