/*
 * Turns the number words of a "go" command into values. read_decimal scans an optional sign and
 * leading digits with saturation, and the two public readers add their own limit and sign rules on
 * top. read_clock_word picks a position_time setter by keyword and stores whatever
 * read_clock_milliseconds yields as a duration.
 */
#include <limits>

#include "frontend/uci/go_parameters.hpp"

namespace valkorine::uci {

namespace {

// An optional sign and decimal digits at the start of word; the magnitude
// saturates at limit instead of wrapping, whatever the number of digits.
bool read_decimal(std::string const& word, unsigned long long limit, bool& negative,
                  unsigned long long& magnitude) {
    std::size_t i = 0;
    negative = false;
    magnitude = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    std::size_t const first_digit = i;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        unsigned const digit = static_cast<unsigned>(word[i] - '0');
        // magnitude * 10 + digit passes limit exactly when magnitude > (limit - digit) / 10 in
        // integer division. With limit 100 and digit 5 that bound is 9: magnitude 9 gives 95,
        // while magnitude 10 would give 105 and saturates. Once at limit it stays there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    // Leading digits are enough: "250ms" reads as 250. A lone sign or a word without digits gives
    // false.
    return i > first_digit;
}

// The setter for a clock word, or none.
void (position_time::*clock_setter(std::string const& word))(duration const&) {
    if (word == "wtime") return &position_time::set_white_time;
    if (word == "btime") return &position_time::set_black_time;
    if (word == "winc") return &position_time::set_white_increment;
    if (word == "binc") return &position_time::set_black_increment;
    if (word == "movetime") return &position_time::set_movetime;
    return nullptr;
}

}  // namespace

bool read_clock_word(std::vector<std::string> const& words, std::size_t& i, position_time& t, bool& ok) {
    auto const set = clock_setter(words[i]);
    if (set == nullptr) return false;
    long long ms = 0;
    // Even without a number the setter below still runs, with 0 ms, so the field is overwritten. i
    // may end up equal to words.size().
    ok = ++i < words.size() && read_clock_milliseconds(words[i], ms);
    (t.*set)(duration::milliseconds(ms));
    return true;
}

bool read_clock_milliseconds(std::string const& word, long long& ms) {
    bool negative;
    unsigned long long magnitude;
    ms = 0;
    if (!read_decimal(word, max_clock_milliseconds, negative, magnitude)) return false;
    // magnitude never exceeds max_clock_milliseconds, which fits in long long, so the cast and the
    // negation keep the value.
    ms = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool read_move_count(std::string const& word, unsigned long long& n) {
    bool negative;
    unsigned long long magnitude;
    n = 0;
    if (!read_decimal(word, std::numeric_limits<unsigned long long>::max(), negative, magnitude))
        return false;
    // A negative count still returns true but leaves n at 0, the value for no count.
    if (!negative) n = magnitude;
    return true;
}

}  // namespace valkorine::uci
