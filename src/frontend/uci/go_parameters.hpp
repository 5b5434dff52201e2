#ifndef VALKORINE_FRONTEND_UCI_GO_PARAMETERS_HPP
#define VALKORINE_FRONTEND_UCI_GO_PARAMETERS_HPP

// Reading the parameters of "go". The clock words an edition knows live in
// go_parameters.cpp (one file per edition); the number readers are shared.

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/uci/interface.hpp"

namespace valkorine::uci {

// Clock values beyond this many milliseconds (about 31,000 years) are clamped
// to it, so that sums of a few clocks, increments and bonuses in microseconds
// stay far from overflow.
inline constexpr long long max_clock_milliseconds = 1'000'000'000'000'000LL;

// Fills t from the words of params and returns the mode: infinite when the text
// "infinite" occurs anywhere. Unknown words are skipped; a clock word whose
// number cannot be read stores 0 and ends the reading.
calculate_mode::type parse_go(std::string const& params, position_time& t);

// When words[i] is one of the clock words every edition knows ("wtime", "btime", "winc", "binc",
// "movetime"), stores the number after it in t, moves i onto that number and returns true; ok
// becomes false when there is no number to read (0 is stored). False for any other word.
bool read_clock_word(std::vector<std::string> const& words, std::size_t& i, position_time& t, bool& ok);

// A signed decimal number of milliseconds at the start of word, clamped to
// plus or minus max_clock_milliseconds. False, with 0 in ms, when the word
// does not start with a number.
bool read_clock_milliseconds(std::string const& word, long long& ms);

// An unsigned decimal count at the start of word, saturating at the largest
// value; a negative count means no count (0). False, with 0 in n, when the word
// does not start with a number.
bool read_move_count(std::string const& word, unsigned long long& n);

}  // namespace valkorine::uci

#endif
